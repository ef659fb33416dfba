// What the windows ask of the desktop beyond their own controls: message
// boxes, the colour dialog, running a window modally and ending the program.
// The program uses QtWindowServices; tests put in their own answers.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QDialog;
class QWidget;

namespace lt::ui {

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // A message box with the text and an OK button only; the title is the
  // platform's default.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The same with a second, smaller text below it (a file's path, a reason).
  virtual void ShowMessageWithDetail(QWidget* parent, const QString& text, const QString& detail);
  // The colour dialog opened on `current`; nothing when the user cancels.
  virtual std::optional<std::uint32_t> ChooseColour(QWidget* parent, std::uint32_t current) = 0;
  // Runs the dialog modally; returns when it has been closed.
  virtual void RunModal(QDialog* dialog) = 0;
  // Ends the program with the exit code. The caller returns normally after
  // the call; the program ends once control is back in the event loop.
  virtual void EndProgram(int code) = 0;

  // A file the user picked to save to, and the index of the file type chosen
  // in the dialog's list of `filters`.
  struct SaveChoice {
    QString path;
    int filter = 0;
  };
  // The open-file dialog: the file picked, nothing when the user cancels.
  // Without a desktop to ask, nothing is picked.
  virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title,
                                                const QStringList& filters);
  // The save-file dialog, proposing `suggested_name`; nothing when cancelled.
  virtual std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const QString& title,
                                                   const QStringList& filters,
                                                   const QString& suggested_name);
  // A list to pick one item of (`label` says what for): the index picked,
  // nothing when cancelled or without a desktop to ask.
  virtual std::optional<int> ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                        const QStringList& items);
};

class QtWindowServices : public WindowServices {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  void ShowMessageWithDetail(QWidget* parent, const QString& text, const QString& detail) override;
  std::optional<std::uint32_t> ChooseColour(QWidget* parent, std::uint32_t current) override;
  void RunModal(QDialog* dialog) override;
  void EndProgram(int code) override;
  std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title,
                                        const QStringList& filters) override;
  std::optional<SaveChoice> ChooseSaveFile(QWidget* parent, const QString& title,
                                           const QStringList& filters,
                                           const QString& suggested_name) override;
  std::optional<int> ChooseItem(QWidget* parent, const QString& title, const QString& label,
                                const QStringList& items) override;

  // Set once EndProgram has been called; the entry then returns this code
  // without entering the event loop.
  bool EndRequested() const { return end_requested_; }
  int ExitCode() const { return exit_code_; }

 private:
  bool end_requested_ = false;
  int exit_code_ = 0;
};

// The message for a file an export could not write.
QString CannotWriteFileText(const QString& path);

}  // namespace lt::ui
