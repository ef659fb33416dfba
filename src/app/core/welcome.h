// The welcome window's behaviour without the window: which server is used,
// the notice shown, the caption and state of the enter choice, and what
// closing the window does. The window passes the user's actions to
// WelcomeLogic and shows View() after each of them. All texts are GBK.
//
// Typical binding:
//   created:          logic.OnWelcomeCreated(); show(logic.View());
//                     logic.FetchNotice(request, show);
//   server chosen(i): if (!logic.OnServerChosen(i)) { show(logic.View()); return; }
//                     show(logic.View()); logic.FetchNotice(request, show);
//   enter clicked:    switch (logic.OnEnterClicked()) {
//                       case kStartFetch: show; FetchNotice(request, show); break;
//                       case kCloseWindow: close the window; ... }
//   exit clicked:     OnWelcomeExitClicked() -> end the program with code 0
//   destroying:       OnWelcomeDestroying() -> kEndProgram or kCloseWindow;
//                     cancel the request on its way (NoticeRequester::Cancel)
// FetchNotice returns at once; the replies come back later through the
// request (NoticeRequester: on the user-interface thread). Handlers that run
// meanwhile see a connection in progress and start none. After the window
// has been closed, Closed() is true and the window must not be shown
// anything any more.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>


namespace lt {

// Base URLs of the announcement servers ("http://...", ending with "/"), set
// at build time.
extern const char MainServerBaseUrl[];
extern const char BackupServerBaseUrl[];

// The running version, as the main window shows it and as the notice's
// first field names the newest version: "版本号：1.1.0". The welcome window
// compares with the version the main window shows (see VersionSource).
const std::string& CurrentVersionText();

// The most of a reply to "scbz.txt" that is read: a notice is a few
// kilobytes, the rest of a longer reply is dropped unread, so that no reply
// can fill memory or keep the window busy.
inline constexpr std::size_t kMaxNoticeBytes = std::size_t{1} << 20;

// The most of a notice that is shown: a longer text is cut at a character
// boundary, so that no reply can freeze the window while its text is laid
// out.
inline constexpr std::size_t kMaxNoticeShownBytes = 32 * 1024;

// `text` cut to at most `max_bytes` bytes without splitting a two-byte GBK
// character.
std::string CutAtCharacter(std::string_view text, std::size_t max_bytes);

// The text of item `index` of the server list: 0 "主服务器", 1 "备用服务器";
// empty for any other index.
const std::string& ServerItemText(int index);

// The contact text: "客服 QQ：<service number>\r\n下载Q群：<group number>".
const std::string& WelcomeContactText();

enum class WelcomeState {
  kOpening,         // created, no connection made yet
  kConnecting,      // FetchNotice in progress
  kFailed,          // no usable notice; the enter choice reads "重新登陆"
  kUpdateRequired,  // a newer version must be installed
  kReady,           // the user may enter the program
};

// What the binding has to do after an event.
enum class WelcomeAction {
  kNone,         // nothing beyond showing View()
  kStartFetch,   // run FetchNotice
  kCloseWindow,  // close the window; the program goes on in the main window
  kEndProgram,   // end the program with exit code 0
};

// Reads the running version at the moment a notice is judged: the version
// the main window shows.
using VersionSource = std::function<std::string()>;

struct WelcomeView {
  int server_index = 0;           // selected item of the server list
  std::string server_address;     // the server in use (never shown)
  std::string notice;             // the notice shown (at most kMaxNoticeShownBytes)
  std::string enter_caption;      // "进入软件" or "重新登陆"
  bool enter_enabled = false;     // whether entering is offered; a server change leaves it as it was
  bool server_list_enabled = true;  // false while connecting
  WelcomeState state = WelcomeState::kOpening;
  bool closing_ends_program = true;  // what closing the window would do now
};

// Sends one GET of `url` without waiting for it; `reply` gets the reply body
// (empty on failure) later, on the user-interface thread, unless the request
// was cancelled. It may also be called before the request function returns.
using NoticeReply = std::function<void(std::string body)>;
using NoticeRequest = std::function<void(const std::string& url, NoticeReply reply)>;

class WelcomeLogic {
 public:
  // The build-time server addresses; the running version is
  // CurrentVersionText() unless `current_version` is given.
  WelcomeLogic();
  WelcomeLogic(std::string main_base_url, std::string backup_base_url, VersionSource current_version = {});

  const WelcomeView& View() const { return view_; }
  bool Closed() const { return closed_; }
  // The running version as the version source gives it now.
  std::string CurrentVersion() const { return current_version_(); }

  // The window was created: selects the main server and starts connecting
  // (the caller runs FetchNotice next).
  void OnWelcomeCreated();

  // The server list changed to `index`: sets the server address (index 0 the
  // main server, any other the backup server) and the connecting text, and
  // enters the connecting state; the caller runs FetchNotice next. Refused,
  // returning false and changing nothing, while a connection is in progress
  // or after the window was closed: the binding then shows View() again,
  // which puts the list back on the server in use.
  bool OnServerChosen(int index);

  // Starts both requests of a connection through `request`, one after the
  // other: base URL + "ip.asp?a=sc" (reply ignored), then base URL +
  // "scbz.txt", whose reply decides the new state (ApplyNotice); `ended` runs
  // after that. Does nothing unless a connection was started by
  // OnServerChosen or OnEnterClicked, or while the connection's requests are
  // on their way. When the window is closed during the first request the
  // second is not sent. The logic must outlive the replies (cancel them
  // before it goes).
  void FetchNotice(NoticeRequest request, std::function<void()> ended = {});

  // The end of a connection with the reply to "scbz.txt" (bytes; read up to
  // a zero byte, and no further than kMaxNoticeBytes). Its first field is
  // compared with the running version as the version source gives it now.
  // Only the five fields a notice needs are split off, however many the
  // reply holds. Ignored when no connection is in progress or the window has
  // been closed.
  void ApplyNotice(std::string_view reply);

  // The user chose to enter. With the caption "重新登陆" the choice is
  // disabled and a new connection to the server in use begins (kStartFetch,
  // the notice shown stays), unless a connection is in progress
  // (kNone: it would be a second request); with "进入软件" the window closes
  // (kCloseWindow), also during a server change, whose reply is then
  // dropped. kNone while the choice is disabled.
  WelcomeAction OnEnterClicked();

  // The user chose to leave: always kEndProgram.
  WelcomeAction OnWelcomeExitClicked();

  // The window is about to be destroyed (closed by the system, or after
  // OnEnterClicked): kEndProgram when the enter choice is disabled,
  // otherwise kCloseWindow. During a connection a server change leaves the
  // choice as it was, a first connection and a re-login have it disabled. A reply that
  // arrives later is dropped.
  WelcomeAction OnWelcomeDestroying();

 private:
  void Show();

  std::string main_base_url_;
  std::string backup_base_url_;
  VersionSource current_version_;
  int server_index_ = 0;
  std::string server_address_;
  std::string notice_;
  std::string enter_caption_;
  bool enter_enabled_ = false;  // the enter choice's own state, kept while connecting
  bool connecting_ = false;
  bool fetching_ = false;  // the connection's requests are on their way
  bool closed_ = false;
  WelcomeState state_ = WelcomeState::kOpening;
  WelcomeView view_;
};

}  // namespace lt
