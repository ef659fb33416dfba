/*
 * Puts headers into tree and table views that measure each section themselves and keep the result.
 * InstallOn builds a SectionHeader with the old header's settings; the view calls
 * sectionSizeFromContents while laying out, which reuses a stored size while the section's caption
 * and font are unchanged. changeEvent empties the store when the style or font changes.
 */
#include "app/ui/widgets/section_header.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>

namespace lt::ui {

namespace {

// A SectionHeader that takes over what `old` was set to.
SectionHeader* Replacement(const QHeaderView* old, QWidget* view) {
  auto* header = new SectionHeader(old->orientation(), view);
  // Carries over movability, clickability, section highlighting, stretching of the last section
  // and the default alignment.
  header->setSectionsMovable(old->sectionsMovable());
  header->setSectionsClickable(old->sectionsClickable());
  header->setHighlightSections(old->highlightSections());
  header->setStretchLastSection(old->stretchLastSection());
  header->setDefaultAlignment(old->defaultAlignment());
  return header;
}

}  // namespace

void SectionHeader::InstallOn(QTreeView* view) { view->setHeader(Replacement(view->header(), view)); }

void SectionHeader::InstallOn(QTableView* view) {
  view->setHorizontalHeader(Replacement(view->horizontalHeader(), view));
  view->setVerticalHeader(Replacement(view->verticalHeader(), view));
}

QSize SectionHeader::sectionSizeFromContents(int logical_index) const {
#ifdef Q_OS_WIN
  // Windows draws the bold face of the bundled font by emboldening the
  // regular one: it loads no other file, and it is wider, so Qt's own
  // measure is kept there.
  return QHeaderView::sectionSizeFromContents(logical_index);
#else
  if (model() == nullptr) return {};
  // Polishing first settles the style and font the measurement reads.
  ensurePolished();
  const QVariant size_hint = model()->headerData(logical_index, orientation(), Qt::SizeHintRole);
  // A size hint from the model wins over any measurement.
  if (size_hint.isValid()) return size_hint.toSize();

  QStyleOptionHeader option;
  initStyleOption(&option);
  option.section = logical_index;
  const QVariant font = model()->headerData(logical_index, orientation(), Qt::FontRole);
  const QFont section_font = font.isValid() && font.canConvert<QFont>() ? font.value<QFont>() : this->font();
  option.fontMetrics = QFontMetrics(section_font);
  option.text = model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString();
  const QVariant decoration = model()->headerData(logical_index, orientation(), Qt::DecorationRole);
  option.icon = decoration.value<QIcon>();
  // The decoration may be a QIcon or a plain QPixmap; either gives an icon that widens the
  // section.
  if (option.icon.isNull()) option.icon = QIcon(decoration.value<QPixmap>());
  QSize size;
  // Only sections without an icon are stored, since the key holds just the text and the font.
  if (option.icon.isNull() && logical_index >= 0) {
    if (measured_.size() <= static_cast<std::size_t>(logical_index)) {
      // The store grows to the highest index asked for; entries in between stay invalid until
      // measured.
      measured_.resize(static_cast<std::size_t>(logical_index) + 1);
    }
    Measured* measured = &measured_[static_cast<std::size_t>(logical_index)];
    if (measured->valid && measured->text == option.text && measured->font == section_font) {
      size = measured->size;
    } else {
      size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
      *measured = Measured{true, option.text, section_font, size};
    }
  } else {
    size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  }
  if (isSortIndicatorShown()) {
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    if (orientation() == Qt::Horizontal) {
      // Room for the sort arrow: a square as large as the section is thick, plus the header
      // margin; e.g. a horizontal 80×20 section with margin 4 becomes 104 wide.
      size.rwidth() += size.height() + margin;
    } else {
      size.rheight() += size.width() + margin;
    }
  }
  return size;
#endif
}

void SectionHeader::changeEvent(QEvent* event) {
  // Another style or font measures every section anew.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) measured_.clear();
  QHeaderView::changeEvent(event);
}

}  // namespace lt::ui
