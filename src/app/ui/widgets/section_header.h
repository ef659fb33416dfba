// A header that measures its sections in the font it paints them with.
// QHeaderView sizes every section as if its caption were bold (for a
// highlighted section), which loads the bold face of the window's CJK font,
// several megabytes of a font file, only to measure captions the window never
// draws bold. In the window's monospaced font a caption is as wide and as high
// in either weight, so the sizes are the same. (On Windows the bold face is
// the regular one emboldened, wider and without a file of its own: there the
// header measures as Qt's does.)
#pragma once

#include <QHeaderView>

class QTableView;
class QTreeView;

namespace lt::ui {

class SectionHeader : public QHeaderView {
  Q_OBJECT

 public:
  using QHeaderView::QHeaderView;

  // Puts a SectionHeader in place of the view's header(s), with the settings
  // the view gave its own. Before the view's columns are set up.
  static void InstallOn(QTreeView* view);
  static void InstallOn(QTableView* view);

 protected:
  QSize sectionSizeFromContents(int logical_index) const override;
};

}  // namespace lt::ui
