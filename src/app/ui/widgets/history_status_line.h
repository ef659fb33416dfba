// The history status line: a strip over the foot of the history grid that
// says what the user must know about the draws shown (a load that failed and
// what is shown instead, records a load skipped, live fetches failing,
// figures that belong to earlier draws). Hidden while it has nothing to say.
// Each kind of message has a part of its own; the parts shown are joined.
// A text longer than the two lines is elided, the whole text in the tooltip
// and in the accessible name.
#pragma once

#include <QLabel>
#include <QString>

#include <array>

namespace lt::ui {

class HistoryStatusLine : public QLabel {
  Q_OBJECT

 public:
  // Who speaks: the draw feed (loads and live fetches), or the figures
  // (report, 统计 page, search list) built from earlier draws, or the local
  // draw archive (gaps, conflicts, a file it cannot use).
  enum class Kind { kFeed, kFigures, kArchive };

  explicit HistoryStatusLine(QWidget* parent = nullptr);

  // Sets the text of `kind`'s part; an empty text clears it.
  void ShowText(Kind kind, const QString& text);
  void Clear(Kind kind) { ShowText(kind, QString()); }
  QString PartText(Kind kind) const { return parts_[static_cast<std::size_t>(kind)]; }
  // Every part that is not empty, joined: what the tooltip shows.
  QString FullText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Refresh();
  // `text` fitted into the line's two lines, the second elided.
  QString Fitted(const QString& text) const;

  std::array<QString, 3> parts_;
};

}  // namespace lt::ui
