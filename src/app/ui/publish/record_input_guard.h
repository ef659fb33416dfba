// Keeps the boxes whose texts are saved into one settings record to what that
// record can hold, so that what a box shows at exit is what the next start
// shows in it. A change to a watched box, typed, pasted or made by the
// program, is looked at as it happens:
//   - characters that cannot be stored (a "|", or one whose GBK form holds
//     the byte "|"; a NUL) are taken out of what was inserted;
//   - when the record would grow beyond its field, what was inserted is cut
//     to what still fits, or the whole change is undone (a box whose text
//     must not be cut, such as a formula);
// and the box then tells why in its tool tip, shown at once beside it.
// Deleting is always possible.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace lt::ui {

class RecordInputGuard : public QObject {
  Q_OBJECT

 public:
  enum class Overflow {
    kCutInserted,   // keep what fits of the inserted text
    kRefuseChange,  // undo the whole change
  };

  // The watched boxes share `width` bytes less `fixed_bytes`, which the
  // record spends on parts not watched here.
  RecordInputGuard(std::size_t width, std::size_t fixed_bytes, QObject* parent);

  void Watch(QLineEdit* box, Overflow overflow = Overflow::kCutInserted);
  void Watch(QPlainTextEdit* box);

  // While a Quiet lives, changes are taken as they come (the program puts
  // back texts read from the record itself); when it ends, the boxes' texts
  // are taken as they are.
  class [[nodiscard]] Quiet {
   public:
    explicit Quiet(RecordInputGuard* guard);
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    RecordInputGuard* guard_;
  };

  // What a box's tool tip says after a change was not taken as it came.
  static QString RefusedCharacterReason();
  static QString RecordFullReason();

 private:
  struct Watched {
    QWidget* box;
    QLineEdit* line;
    QPlainTextEdit* plain;
    Overflow overflow;
    QString accepted;  // the box's text as last taken (widget form)
  };

  void OnChanged(std::size_t index);
  std::size_t BytesWith(std::size_t index, const QString& text) const;
  void Replace(Watched& watched, qsizetype at, qsizetype removed, const QString& inserted,
               const QString& whole);
  void TakeAll();
  static QString WidgetText(const Watched& watched);
  static std::size_t StoredBytes(const Watched& watched, const QString& text);
  void Explain(QWidget* box, const QString& reason);

  std::size_t width_;
  std::size_t fixed_bytes_;
  std::vector<Watched> watched_;
  int quiet_ = 0;
  bool fixing_ = false;
};

}  // namespace lt::ui
