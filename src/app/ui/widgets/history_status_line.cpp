/*
 * Keeps one text for each kind of message, joins the non-empty ones in the order of the kinds, and
 * shows the result as a framed label that is visible only while there is text. Every change and
 * every resize fits the joined text again into two lines at the current width. The tooltip and the
 * accessible name always carry the full text.
 */
#include "app/ui/widgets/history_status_line.h"

#include <QColor>
#include <QFontMetrics>
#include <QPalette>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

namespace {

// One wrapped line plus one elided line.
constexpr int kLines = 2;

}  // namespace

HistoryStatusLine::HistoryStatusLine(QWidget* parent) : QLabel(parent) {
  setAccessibleDescription(Utf8Text(u8"开奖记录状态"));
  // Dark red on pale yellow in a frame: it lies over the grid's rows. The
  // frame is the label's own, so the room for the text excludes it.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xFF, 0xF6, 0xC8));
  colours.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
  setPalette(colours);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setMargin(2);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // Stays hidden until some part has text; Refresh shows it then.
  hide();
}

void HistoryStatusLine::ShowText(Kind kind, const QString& text) {
  QString& part = parts_[static_cast<std::size_t>(kind)];
  // An unchanged text skips the new layout.
  if (part == text) return;
  part = text;
  Refresh();
}

QString HistoryStatusLine::FullText() const {
  QString full;
  for (const QString& part : parts_) {
    if (part.isEmpty()) continue;
    // The separator goes only between two non-empty parts; empty parts add nothing.
    if (!full.isEmpty()) full += Utf8Text(u8"；");
    full += part;
  }
  return full;
}

void HistoryStatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // The room for the text changes with the size, so the text is fitted again.
  Refresh();
}

void HistoryStatusLine::Refresh() {
  const QString full = FullText();
  setToolTip(full);
  setAccessibleName(full);
  setText(Fitted(full));
  setVisible(!full.isEmpty());
}

QString HistoryStatusLine::Fitted(const QString& text) const {
  // contentsRect already excludes the 1-pixel frame, and the margin of 2 is taken off both sides.
  // Before the label has a size, the width is 0 or less and the text is returned unfitted.
  const int width = contentsRect().width() - 2 * margin();
  if (text.isEmpty() || width <= 0) return text;
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  int used = 0;
  // Lays out kLines - 1 wrapped lines, after which `used` points at the first character not yet
  // placed.
  while (lines.size() < kLines - 1) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength());
    used = line.textStart() + line.textLength();
  }
  layout.endLayout();
  // Whatever the wrapped lines left over becomes the last line, cut with an ellipsis at the right
  // to fit the width.
  if (used < text.size()) lines << QFontMetrics(font()).elidedText(text.mid(used), Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace lt::ui
