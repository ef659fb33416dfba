// Shared pieces of the widget tests: window services that answer instead of
// the user, a temporary working directory, and lookup of controls by name.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/window_services.h"

namespace lt::ui::test {

// Records every request; answers the colour dialog with `colour_answer`, the
// file dialogs with `open_answer` and `save_answer`, and runs `on_modal` in
// place of a modal window's own loop.
class FakeServices : public WindowServices {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override { ShowMessageWithDetail(parent, text, {}); }
  void ShowMessageWithDetail(QWidget* parent, const QString& text, const QString& detail) override {
    messages.append(text);
    message_details.append(detail);
    message_parents.push_back(parent);
  }
  std::optional<std::uint32_t> ChooseColour(QWidget*, std::uint32_t current) override {
    colour_dialog_currents.push_back(current);
    return colour_answer;
  }
  void RunModal(QDialog* dialog) override {
    modal_titles.append(dialog->windowTitle());
    if (on_modal) on_modal(dialog);
  }
  void EndProgram(int code) override { exit_codes.push_back(code); }
  std::optional<QString> ChooseOpenFile(QWidget*, const QString& title, const QStringList&) override {
    file_dialog_titles.append(title);
    return open_answer;
  }
  std::optional<SaveChoice> ChooseSaveFile(QWidget*, const QString& title, const QStringList& filters,
                                           const QString&) override {
    file_dialog_titles.append(title);
    save_filters = filters;
    return save_answer;
  }
  std::optional<int> ChooseItem(QWidget*, const QString& title, const QString&, const QStringList& items) override {
    item_dialog_titles.append(title);
    item_lists.append(items);
    return item_answer;
  }

  QStringList messages;
  QStringList message_details;  // one per message, empty when it had none
  QStringList item_dialog_titles;
  QList<QStringList> item_lists;
  std::optional<int> item_answer;
  std::vector<QWidget*> message_parents;
  std::optional<std::uint32_t> colour_answer;
  std::vector<std::uint32_t> colour_dialog_currents;
  QStringList modal_titles;
  std::function<void(QDialog*)> on_modal;
  std::vector<int> exit_codes;
  // The file dialogs: the answers given, the titles and file types asked.
  std::optional<QString> open_answer;
  std::optional<SaveChoice> save_answer;
  QStringList file_dialog_titles;
  QStringList save_filters;
};

// Makes a fresh empty directory the working directory for its lifetime.
class TempWorkDir {
 public:
  TempWorkDir() : previous_(QDir::currentPath()) {
    QVERIFY2(dir_.isValid(), "no temporary directory");
    QVERIFY(QDir::setCurrent(dir_.path()));
  }
  ~TempWorkDir() { QDir::setCurrent(previous_); }
  QString Path() const { return dir_.path(); }
  QString File(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// Runs every call already queued for this thread (queued connections,
// invokeMethod, zero-time single shots) and the calls those queue in turn,
// until a pass finds none left. Unlike a fixed wait it neither misses a late
// queued call nor waits longer than the calls take. Timers that are not due
// do not run.
inline void RunQueuedCalls() {
  class CallCounter : public QObject {
   public:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MetaCall) ++calls;
      return false;
    }
    int calls = 0;
  };
  CallCounter counter;
  QCoreApplication::instance()->installEventFilter(&counter);
  do {
    counter.calls = 0;
    QCoreApplication::sendPostedEvents();
  } while (counter.calls > 0);
  QCoreApplication::instance()->removeEventFilter(&counter);
}

inline QString U(std::u8string_view text) { return Utf8Text(text); }

// The system text (GBK) of a UTF-8 literal.
inline std::string G(std::u8string_view text) { return ToGbk(Utf8Text(text)); }

// The control named `name` below `root`; fails the test when it is missing.
template <typename Widget = QWidget>
Widget* Find(const QObject* root, std::u8string_view name) {
  auto* found = root->findChild<Widget*>(Utf8Text(name));
  if (found == nullptr) qWarning("control not found: %s", qPrintable(Utf8Text(name)));
  return found;
}

}  // namespace lt::ui::test
