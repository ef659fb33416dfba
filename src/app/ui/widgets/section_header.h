// A header that measures its sections in the font it paints them with.
// QHeaderView sizes every section as if its caption were bold (for a
// highlighted section), which loads the bold face of the window's CJK font,
// several megabytes of a font file, only to measure captions the window never
// draws bold. In the window's monospaced font a caption is as wide and as high
// in either weight, so the sizes are the same. (On Windows the bold face is
// the regular one emboldened, wider and without a file of its own: there the
// header measures as Qt's does.)
//
// A section's size is measured again only when its caption or font changed:
// a view lays its header out after every change of its rows, and each
// measurement shapes the caption's text.
#pragma once

#include <QFont>
#include <QHeaderView>
#include <QSize>
#include <QString>

#include <vector>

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
  void changeEvent(QEvent* event) override;

 private:
  // The last measurement of each section without an icon.
  struct Measured {
    bool valid = false;
    QString text;
    QFont font;
    QSize size;
  };
  mutable std::vector<Measured> measured_;
};

}  // namespace lt::ui
