/*
 * Holds the welcome window's state as plain fields: each event handler changes them and then calls
 * Show, which copies them into the view the window displays. A connection starts with
 * OnServerChosen or a re-login in OnEnterClicked, which set connecting_. FetchNotice then chains
 * two requests and passes the second reply to ApplyNotice, which clears connecting_ and picks the
 * failed, update-required or ready state. Once closed_ is set, later replies and choices are
 * dropped, and enter_enabled_ decides whether destroying the window ends the program.
 */
#include "app/core/welcome.h"

#include <utility>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "app/core/contacts.h"

namespace lt {

const char MainServerBaseUrl[] = LT_MAIN_SERVER_BASE_URL;
const char BackupServerBaseUrl[] = LT_BACKUP_SERVER_BASE_URL;

namespace {

// A notice must split into five fields on the full-width bar, and fewer means failure. Fields 0 to
// 3 hold the newest version, the update choice, the update text and the notice text.
constexpr std::size_t kNoticeFields = 5;

const std::string& EnterCaption() {
  return Gbk(u8"进入软件");
}

const std::string& ReloginCaption() {
  return Gbk(u8"重新登陆");
}

const std::string& UseWithoutUpdate() {
  return Gbk(u8"不更新可使用");
}

std::string ConnectingText(int index) {
  return Gbk(u8"程序正在连接") + ServerItemText(index) + Gbk(u8"，请稍候......");
}

std::string FailureText() {
  return Gbk(u8"当前服务器连接失败，请重新登陆，或更换服务器，或者联系QQ客服：") +
         std::string(kServiceContactNumber);
}

}  // namespace

const std::string& CurrentVersionText() {
  return Gbk(u8"版本号：1.1.0");
}

const std::string& ServerItemText(int index) {
  static const std::string empty;
  if (index == 0) return Gbk(u8"主服务器");
  if (index == 1) return Gbk(u8"备用服务器");
  return empty;
}

const std::string& WelcomeContactText() {
  static const std::string text = Gbk(u8"客服 QQ：") + kServiceContactNumber + "\r\n" +
                                  Gbk(u8"下载Q群：") + kDownloadGroupNumber;
  return text;
}

// Steps whole characters, so a trail byte is never taken for a lead byte. For example, "a"
// followed by a two-byte character with max_bytes 2 stops at end 1 and gives "a", since the
// character would need bytes 1 and 2.
std::string CutAtCharacter(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t end = 0;
  while (end < text.size()) {
    // A GBK lead byte (0x81 to 0xFE) starts a two-byte character.
    const auto b = static_cast<unsigned char>(text[end]);
    const std::size_t width = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
    if (end + width > max_bytes) break;
    end += width;
  }
  return std::string(text.substr(0, end));
}

WelcomeLogic::WelcomeLogic() : WelcomeLogic(MainServerBaseUrl, BackupServerBaseUrl) {}

WelcomeLogic::WelcomeLogic(std::string main_base_url, std::string backup_base_url,
                           VersionSource current_version)
    : main_base_url_(std::move(main_base_url)),
      backup_base_url_(std::move(backup_base_url)),
      current_version_(std::move(current_version)),
      enter_caption_(EnterCaption()) {
  // An empty version source falls back to the built-in version text, so CurrentVersion can always
  // be called.
  if (!current_version_) current_version_ = [] { return CurrentVersionText(); };
  // Fills the view before any event: opening state, caption "进入软件", choice disabled, so closing
  // now would end the program.
  Show();
}

void WelcomeLogic::OnWelcomeCreated() { OnServerChosen(0); }

bool WelcomeLogic::OnServerChosen(int index) {
  // Showing again makes the view name the server still in use instead of the refused choice.
  if (connecting_ || closed_) {
    Show();
    return false;
  }
  server_index_ = index;
  // Any index other than 0 selects the backup server.
  server_address_ = index == 0 ? main_base_url_ : backup_base_url_;
  notice_ = ConnectingText(index);
  connecting_ = true;
  state_ = WelcomeState::kConnecting;
  Show();
  return true;
}

void WelcomeLogic::FetchNotice(NoticeRequest request, std::function<void()> ended) {
  if (!connecting_ || closed_ || fetching_) return;
  fetching_ = true;
  // Both URLs are taken now: the server in use cannot change while connecting.
  const std::string address = server_address_;
  // Runs on the second reply; clearing fetching_ first lets a later connection fetch again.
  auto notice = [this, ended](std::string reply) {
    fetching_ = false;
    ApplyNotice(reply);
    if (ended) ended();
  };
  request(address + "ip.asp?a=sc",
          [this, request, address, notice = std::move(notice), ended](std::string) mutable {
            // A window closed during the first request gets no second one, but fetching_ is still
            // cleared and ended still runs.
            if (closed_) {
              fetching_ = false;
              if (ended) ended();
              return;
            }
            request(address + "scbz.txt", std::move(notice));
          });
}

void WelcomeLogic::ApplyNotice(std::string_view reply) {
  if (!connecting_ || closed_) return;
  connecting_ = false;
  const std::string text = BytesToText(reply.substr(0, kMaxNoticeBytes));
  const std::vector<std::string> fields = SplitTextFirst(text, Gbk(u8"｜"), kNoticeFields);
  // A short or empty reply, such as a failed request's empty body, offers a re-login with the
  // choice enabled.
  if (fields.size() < kNoticeFields) {
    enter_caption_ = ReloginCaption();
    notice_ = FailureText();
    enter_enabled_ = true;
    state_ = WelcomeState::kFailed;
    Show();
    return;
  }
  const std::string& newest = fields[0];
  const std::string current = CurrentVersion();
  if (newest != current) {
    // Any update choice other than "不更新可使用" makes the update mandatory.
    if (fields[1] != UseWithoutUpdate()) {
      // A mandatory update: the enter button keeps its state and caption.
      notice_ = CutAtCharacter(fields[2], kMaxNoticeShownBytes);
      state_ = WelcomeState::kUpdateRequired;
      Show();
      return;
    }
    notice_ = CutAtCharacter(Gbk(u8"当前") + current + Gbk(u8"     -->   最新") + newest + "\r\n\r\n" +
                                 fields[2] + "\r\n\r\n" + fields[3],
                             kMaxNoticeShownBytes);
  } else {
    notice_ = CutAtCharacter(fields[3], kMaxNoticeShownBytes);
  }
  enter_enabled_ = true;
  enter_caption_ = EnterCaption();
  state_ = WelcomeState::kReady;
  Show();
}

WelcomeAction WelcomeLogic::OnEnterClicked() {
  if (closed_ || !enter_enabled_) return WelcomeAction::kNone;
  // The caption tells a failed connection from a ready one; a re-login reuses the server address
  // already chosen.
  if (enter_caption_ == ReloginCaption()) {
    // Connecting again while a server change connects would be a second
    // request at once.
    if (connecting_) return WelcomeAction::kNone;
    enter_enabled_ = false;
    connecting_ = true;
    state_ = WelcomeState::kConnecting;
    Show();
    return WelcomeAction::kStartFetch;
  }
  closed_ = true;
  Show();
  return WelcomeAction::kCloseWindow;
}

WelcomeAction WelcomeLogic::OnWelcomeExitClicked() {
  closed_ = true;
  Show();
  return WelcomeAction::kEndProgram;
}

WelcomeAction WelcomeLogic::OnWelcomeDestroying() {
  closed_ = true;
  Show();
  // Gives the same outcome that closing_ends_program in Show announces.
  return enter_enabled_ ? WelcomeAction::kCloseWindow : WelcomeAction::kEndProgram;
}

void WelcomeLogic::Show() {
  view_.server_index = server_index_;
  view_.server_address = server_address_;
  view_.notice = notice_;
  view_.enter_caption = enter_caption_;
  // A first connection and a re-login have the button disabled; a server
  // change leaves it as it was (a re-login click is refused meanwhile).
  view_.enter_enabled = enter_enabled_;
  view_.server_list_enabled = !connecting_;
  view_.state = state_;
  view_.closing_ends_program = !enter_enabled_;
}

}  // namespace lt
