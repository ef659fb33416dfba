/*
 * Keeps the texts of a set of watched boxes, together with a fixed byte count, within one record
 * of `width` bytes in GBK. It also drops characters that StorableInRecord rejects. Each
 * textChanged is compared with the box's last accepted text, and the changed stretch is found and
 * filtered. The change is then either cut to fit or undone, written back through Replace, and
 * explained in a tooltip. Quiet scopes turn the checking off for changes made by code; when the
 * last scope ends, every box's current text becomes accepted.
 */
#include "app/ui/publish/record_input_guard.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>

#include "app/core/settings_records.h"
#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

namespace {

// The length of the character (one or two UTF-16 units) that starts at `at`.
qsizetype CharacterLength(const QString& text, qsizetype at) {
  // A lone surrogate, or a high surrogate at the end, counts as one unit, so the scan always
  // advances.
  return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// Drops the last character of `text`.
void DropLastCharacter(QString& text) {
  // A trailing surrogate pair is removed whole, so the text never ends in half a character.
  qsizetype cut = 1;
  if (text.size() >= 2 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate()) {
    cut = 2;
  }
  text.chop(cut);
}

}  // namespace

RecordInputGuard::RecordInputGuard(std::size_t width, std::size_t fixed_bytes, QObject* parent)
    : QObject(parent), width_(width), fixed_bytes_(fixed_bytes) {}

void RecordInputGuard::Watch(QLineEdit* box, Overflow overflow) {
  const std::size_t index = watched_.size();
  watched_.push_back({box, box, nullptr, overflow, box->text()});
  // The lambda captures the index, not a reference, because later push_backs may move the elements
  // of watched_.
  connect(box, &QLineEdit::textChanged, this, [this, index] { OnChanged(index); });
}

void RecordInputGuard::Watch(QPlainTextEdit* box) {
  const std::size_t index = watched_.size();
  watched_.push_back({box, nullptr, box, Overflow::kCutInserted, box->toPlainText()});
  connect(box, &QPlainTextEdit::textChanged, this, [this, index] { OnChanged(index); });
}

RecordInputGuard::Quiet::Quiet(RecordInputGuard* guard) : guard_(guard) {
  // Scopes nest: each one raises the count, and only the outermost destructor runs TakeAll. A null
  // guard makes the scope do nothing.
  if (guard_ != nullptr) ++guard_->quiet_;
}

RecordInputGuard::Quiet::~Quiet() {
  if (guard_ != nullptr && --guard_->quiet_ == 0) guard_->TakeAll();
}

QString RecordInputGuard::RefusedCharacterReason() {
  return Utf8Text(u8"不能输入“|”或编码中含有“|”的字符：保存设置时它是分隔符。");
}

QString RecordInputGuard::RecordFullReason() {
  return Utf8Text(u8"设置的保存记录已满（每条最多512字节），多出的文字没有输入。");
}

QString RecordInputGuard::WidgetText(const Watched& watched) {
  return watched.line != nullptr ? watched.line->text() : watched.plain->toPlainText();
}

// The size is in GBK bytes, so a character counts one or two bytes or more, as the encoding gives
// it.
std::size_t RecordInputGuard::StoredBytes(const Watched& watched, const QString& text) {
  // A multi-line box stores its line breaks as "\r\n".
  return ToGbk(watched.plain != nullptr ? FromWidgetLines(text) : text).size();
}

// Sums the fixed bytes and every box's stored bytes, with `text` standing in for box `index`. For
// example, fixed 100 and boxes of 10 and 20 bytes, with a 15-byte candidate for box 0, gives 135.
std::size_t RecordInputGuard::BytesWith(std::size_t index, const QString& text) const {
  std::size_t bytes = fixed_bytes_;
  for (std::size_t i = 0; i < watched_.size(); ++i) {
    bytes += StoredBytes(watched_[i], i == index ? text : WidgetText(watched_[i]));
  }
  return bytes;
}

void RecordInputGuard::OnChanged(std::size_t index) {
  // `fixing_` stops the guard's own writes in Replace from being checked again. While quiet,
  // `accepted` is left stale until TakeAll.
  if (quiet_ > 0 || fixing_) return;
  Watched& watched = watched_[index];
  const QString now = WidgetText(watched);
  const QString before = watched.accepted;
  if (now == before) return;

  // The stretch that changed: what lies between the common start and the
  // common end of the texts before and after, never inside a character.
  const qsizetype common = std::min(now.size(), before.size());
  qsizetype prefix = 0;
  while (prefix < common && now[prefix] == before[prefix]) ++prefix;
  // A prefix that stops between the two halves of a pair moves back one unit, so the whole pair
  // falls inside the stretch.
  if (prefix > 0 && prefix < now.size() && now[prefix].isLowSurrogate()) --prefix;
  qsizetype suffix = 0;
  while (suffix < common - prefix &&
         now[now.size() - 1 - suffix] == before[before.size() - 1 - suffix]) {
    ++suffix;
  }
  // The same applies to the suffix: it must not begin with the low half of a pair.
  if (suffix > 0 && now[now.size() - suffix].isLowSurrogate()) --suffix;
  const QString inserted = now.mid(prefix, now.size() - prefix - suffix);
  const QString head = before.left(prefix);
  const QString tail = before.mid(before.size() - suffix);

  QString kept;
  bool refused_character = false;
  for (qsizetype at = 0; at < inserted.size();) {
    const qsizetype length = CharacterLength(inserted, at);
    const QString character = inserted.mid(at, length);
    // Each character is tested on its own encoded bytes; rejected characters are dropped and noted
    // for the tooltip.
    if (StorableInRecord(ToGbk(character))) {
      kept += character;
    } else {
      refused_character = true;
    }
    at += length;
  }

  // Too long for the record: a change that makes the box's stored text
  // longer must fit.
  const std::size_t bytes_before = StoredBytes(watched, before);
  // A change passes if the whole record fits, or if this box's stored text is no longer than
  // before. Deleting or shrinking therefore always passes, even in a record that is already over
  // the width.
  const auto fits = [&](const QString& text) {
    return BytesWith(index, text) <= width_ || StoredBytes(watched, text) <= bytes_before;
  };
  QString result = head + kept + tail;
  bool full = false;
  // When cutting, kept is first trimmed to width_ characters, since each stored character takes at
  // least one byte. Characters are then dropped from its end until the result fits. The stretch
  // the edit replaced stays replaced.
  if (!fits(result)) {
    full = true;
    if (watched.overflow == Overflow::kRefuseChange) {
      result = before;
      kept.clear();
    } else {
      // No more characters than the record has bytes can fit.
      while (static_cast<std::size_t>(kept.size()) > width_) DropLastCharacter(kept);
      while (!kept.isEmpty() && !fits(head + kept + tail)) DropLastCharacter(kept);
      result = head + kept + tail;
    }
  }

  // The widget is written only when filtering or fitting changed something; an untouched edit
  // stays as the user made it.
  if (result != now) {
    if (result == before) {
      // When undoing, the `removed` units now in the box are replaced by the stretch they
      // displaced, which restores `before` exactly.
      Replace(watched, prefix, inserted.size(), before.mid(prefix, before.size() - prefix - suffix),
              result);
      kept = before.mid(prefix, before.size() - prefix - suffix);
    } else {
      Replace(watched, prefix, inserted.size(), kept, result);
    }
  }
  // The text is read back from the widget, not from `result`, so the next comparison starts from
  // what the box really holds.
  watched.accepted = WidgetText(watched);

  if (refused_character) {
    Explain(watched.box, RefusedCharacterReason());
  } else if (full) {
    Explain(watched.box, RecordFullReason());
  } else {
    const QString shown = watched.box->toolTip();
    // Only tooltips this guard set are cleared; any other tooltip on the box is kept.
    if (shown == RefusedCharacterReason() || shown == RecordFullReason()) {
      watched.box->setToolTip(QString());
    }
  }
}

void RecordInputGuard::Replace(Watched& watched, qsizetype at, qsizetype removed,
                               const QString& inserted, const QString& whole) {
  // Set around the writes because setText and insertText emit textChanged, which would otherwise
  // re-enter OnChanged.
  fixing_ = true;
  if (watched.line != nullptr) {
    watched.line->setText(whole);
    // The cursor goes right after the kept insertion, where typing left it.
    watched.line->setCursorPosition(static_cast<int>(at + inserted.size()));
  } else {
    // Only the changed stretch is replaced: the rest of the box, its scroll
    // position and its undo steps stay.
    QTextCursor cursor(watched.plain->document());
    // `removed` is the length of the stretch now in the widget; the cursor selects exactly that
    // stretch and types `inserted` over it.
    cursor.setPosition(static_cast<int>(at));
    cursor.setPosition(static_cast<int>(at + removed), QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    watched.plain->setTextCursor(cursor);
  }
  fixing_ = false;
}

void RecordInputGuard::TakeAll() {
  for (Watched& watched : watched_) watched.accepted = WidgetText(watched);
}

void RecordInputGuard::Explain(QWidget* box, const QString& reason) {
  box->setToolTip(reason);
  // The tooltip appears at the box's lower left corner, and only for a visible box; a hidden box
  // still keeps the tooltip text.
  if (box->isVisible()) QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), reason, box);
}

}  // namespace lt::ui
