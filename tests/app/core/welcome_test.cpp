/*
 * Tests how WelcomeLogic turns a server's notice reply into what the welcome window shows and
 * which action each user event returns. The view holds the state, the notice text, the enter
 * button's caption and enabled flag, whether the server list is enabled and whether closing ends
 * the program. Most tests call FetchNotice with FakeServer, which answers the two requests
 * synchronously from a scripted queue and can raise events between them, so events arriving
 * mid-connection can be checked. Two parameterized tables cover reply parsing and closing in each
 * state. The WelcomeOverHttp fixture repeats key paths over local HTTP servers, with the test
 * thread running what the requests post.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "support/local_server.h"
#include "support/request_routine_peer.h"
#include "support/text.h"
#include "support/ui_queue.h"
#include "support/wait_until.h"
#include "app/core/contacts.h"
#include "app/core/notice_requester.h"
#include "net/http_request.h"
#include "app/core/welcome.h"

namespace lt {
namespace {

using namespace std::chrono_literals;

const std::string kMain = "http://main.test/a/";
const std::string kBackup = "http://backup.test/b/";

using test::G;

// Builds a notice from fields joined with the full-width bar.
std::string Notice(const std::vector<std::string>& fields, bool trailing_bar = false) {
  std::string out;
  // Separators go only between fields: {"a", "b"} yields "a", one bar, then "b"; an empty list
  // yields an empty string.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += G(u8"｜");
    out += fields[i];
  }
  // Lets a case end the reply with a bar; the TrailingBarAddsNoField case shows this does not make
  // one more field.
  if (trailing_bar) out += G(u8"｜");
  return out;
}

// Expected notice for every rejected reply; it is built from kServiceContactNumber, so the tests
// follow that constant.
std::string Failure() {
  return G(u8"当前服务器连接失败，请重新登陆，或更换服务器，或者联系QQ客服：") + kServiceContactNumber;
}
// Expected notice while connecting, wrapping the server's list text, e.g. Connecting(u8"主服务器") for
// index 0.
std::string Connecting(const char8_t* server) {
  return G(u8"程序正在连接") + G(server) + G(u8"，请稍候......");
}

// Stands in for the two HTTP requests: answers "scbz.txt" with the next
// scripted reply, records every URL, and can run a handler "during the wait".
struct FakeServer {
  // Consumed front first, one entry per scbz.txt request; when empty, scbz.txt gets the same
  // filler reply as other URLs.
  std::vector<std::string> notices;
  // Every requested URL in order, so tests can check which requests were sent and which were
  // skipped.
  std::vector<std::string> urls;
  // Runs on every request before the reply is delivered, so handlers that must act once guard
  // themselves with a counter or Closed().
  std::function<void(const std::string& url)> during_wait;

  NoticeRequest Request() {
    // The lambda captures this, so the FakeServer must outlive any call the logic makes through
    // it. It replies before returning, so a connection ends inside FetchNotice.
    return [this](const std::string& url, NoticeReply reply) {
      urls.push_back(url);
      if (during_wait) during_wait(url);
      // The ip.asp reply's content does not decide the state: it always gets "whatever", yet
      // EqualNotice still reaches kReady.
      if (!url.ends_with("scbz.txt") || notices.empty()) {
        reply("whatever");
        return;
      }
      std::string notice = notices.front();
      notices.erase(notices.begin());
      reply(notice);
    };
  }
};

// Equal to the logic's built-in version text, so a notice starting with it counts as the same
// version.
const std::string& V110() { return CurrentVersionText(); }
std::string V120() { return G(u8"版本号：1.2.0"); }
// A second field equal to this text makes the update optional; anything else, even with a trailing
// space, makes it mandatory.
std::string Optional() { return G(u8"不更新可使用"); }

// Five fields: version, update flag, update text, announcement, a final field. With an equal
// version the announcement is shown.
std::string EqualNotice() { return Notice({V110(), "x", "update text", "announcement", "end"}); }
// A newer version without the optional flag: the third field, the update text, is shown.
std::string MandatoryNotice() { return Notice({V120(), G(u8"必须更新"), "update text", "announcement", "end"}); }

// Runs a connection started by the logic with one scripted reply.
void Connect(WelcomeLogic& logic, FakeServer& fake, const std::string& reply) {
  // Replaces any leftover script so exactly this reply answers scbz.txt.
  fake.notices = {reply};
  logic.FetchNotice(fake.Request());
}

TEST(WelcomeTexts, ContactBoxAndServerList) {
  EXPECT_EQ(WelcomeContactText(), G(u8"客服 QQ：") + kServiceContactNumber + "\r\n" + G(u8"下载Q群：") +
                                       kDownloadGroupNumber);
  EXPECT_EQ(ServerItemText(0), G(u8"主服务器"));
  EXPECT_EQ(ServerItemText(1), G(u8"备用服务器"));
  // Indexes past the two list items give an empty text.
  EXPECT_EQ(ServerItemText(2), "");
  EXPECT_EQ(CurrentVersionText(), G(u8"版本号：1.1.0"));
}

TEST(WelcomeLogicTest, BuildTimeServersAreHttpBaseUrls) {
  for (const std::string url : {MainServerBaseUrl, BackupServerBaseUrl}) {
    EXPECT_TRUE(url.starts_with("http://")) << url;
    EXPECT_TRUE(url.ends_with("/")) << url;
  }
  WelcomeLogic logic;
  logic.OnWelcomeCreated();
  EXPECT_EQ(logic.View().server_address, MainServerBaseUrl);
  // Ends the startup connection as a failure, which re-enables the list; while a connection is in
  // progress OnServerChosen returns false.
  logic.ApplyNotice("");
  ASSERT_TRUE(logic.OnServerChosen(1));
  EXPECT_EQ(logic.View().server_address, BackupServerBaseUrl);
}

TEST(WelcomeLogicTest, FirstConnectionShowsProgressAndAsksTheMainServer) {
  WelcomeLogic logic(kMain, kBackup);
  // Before OnWelcomeCreated the button is disabled, so closing already ends the program.
  EXPECT_TRUE(logic.View().closing_ends_program);
  EXPECT_FALSE(logic.View().enter_enabled);
  logic.OnWelcomeCreated();
  const WelcomeView& v = logic.View();
  EXPECT_EQ(v.state, WelcomeState::kConnecting);
  EXPECT_EQ(v.server_index, 0);
  EXPECT_EQ(v.server_address, kMain);
  EXPECT_EQ(v.notice, Connecting(u8"主服务器"));
  EXPECT_EQ(v.enter_caption, G(u8"进入软件"));
  EXPECT_FALSE(v.enter_enabled);
  EXPECT_FALSE(v.server_list_enabled);
  EXPECT_TRUE(v.closing_ends_program);

  FakeServer fake;
  Connect(logic, fake, EqualNotice());
  // One connection sends two requests to the same base, ip.asp?a=sc first and scbz.txt second.
  EXPECT_EQ(fake.urls, (std::vector<std::string>{kMain + "ip.asp?a=sc", kMain + "scbz.txt"}));
  EXPECT_TRUE(logic.View().server_list_enabled);
}

struct ReplyCase {
  const char* name;
  // Reply and notice are callables, so their texts are built when each test runs.
  std::function<std::string()> reply;
  WelcomeState state;
  std::function<std::string()> notice;
  bool enter_enabled;
  // Expected caption; the expected closing flag is derived from enter_enabled instead of being
  // listed.
  const char8_t* caption;
};

class FirstReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FirstReplyTest, DecidesNoticeAndEnterButton) {
  const ReplyCase& c = GetParam();
  WelcomeLogic logic(kMain, kBackup);
  logic.OnWelcomeCreated();
  FakeServer fake;
  Connect(logic, fake, c.reply());
  const WelcomeView& v = logic.View();
  EXPECT_EQ(v.state, c.state);
  EXPECT_EQ(v.notice, c.notice());
  EXPECT_EQ(v.enter_enabled, c.enter_enabled);
  EXPECT_EQ(v.enter_caption, G(c.caption));
  // For a first reply, closing ends the program exactly when the button is disabled: after a
  // mandatory update, but not after a failure, whose re-login button stays enabled.
  EXPECT_EQ(v.closing_ends_program, !c.enter_enabled);
  EXPECT_TRUE(v.server_list_enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstReplyTest,
    ::testing::Values(
        ReplyCase{"EqualVersion", EqualNotice, WelcomeState::kReady, [] { return std::string("announcement"); },
                  true, u8"进入软件"},
        ReplyCase{"EqualVersionMoreFields",
                  [] { return Notice({V110(), "x", "u", "ann", "e", "f6", "f7"}); }, WelcomeState::kReady,
                  [] { return std::string("ann"); }, true, u8"进入软件"},
        ReplyCase{"OptionalUpdate", [] { return Notice({V120(), Optional(), "new things", "ann", "e"}); },
                  WelcomeState::kReady,
                  [] {
                    // The optional-update notice joins a version line, the update text and the
                    // announcement with blank lines; surplus fields after the fifth are ignored.
                    return G(u8"当前版本号：1.1.0     -->   最新版本号：1.2.0") + "\r\n\r\nnew things\r\n\r\nann";
                  },
                  true, u8"进入软件"},
        ReplyCase{"MandatoryUpdate", MandatoryNotice, WelcomeState::kUpdateRequired,
                  [] { return std::string("update text"); }, false, u8"进入软件"},
        ReplyCase{"NearlyOptionalIsMandatory",
                  [] { return Notice({V120(), Optional() + " ", "update text", "ann", "e"}); },
                  WelcomeState::kUpdateRequired, [] { return std::string("update text"); }, false, u8"进入软件"},
        ReplyCase{"VersionComparedExactly",
                  [] { return Notice({G(u8"版本号:1.1.0"), "x", "update text", "ann", "e"}); },
                  WelcomeState::kUpdateRequired, [] { return std::string("update text"); }, false, u8"进入软件"},
        ReplyCase{"EmptyFieldsStay", [] { return Notice({V110(), "", "", "", "e"}); }, WelcomeState::kReady,
                  [] { return std::string(); }, true, u8"进入软件"},
        ReplyCase{"FourFields", [] { return Notice({V110(), "x", "u", "ann"}); }, WelcomeState::kFailed, Failure,
                  true, u8"重新登陆"},
        ReplyCase{"TrailingBarAddsNoField", [] { return Notice({V110(), "x", "u", "ann"}, true); },
                  WelcomeState::kFailed, Failure, true, u8"重新登陆"},
        ReplyCase{"EmptyFifthFieldBeforeTrailingBar", [] { return Notice({V110(), "x", "u", "ann", ""}, true); },
                  WelcomeState::kReady, [] { return std::string("ann"); }, true, u8"进入软件"},
        ReplyCase{"EmptyReply", [] { return std::string(); }, WelcomeState::kFailed, Failure, true, u8"重新登陆"},
        ReplyCase{"ZeroByteEndsTheText",
                  [] { return Notice({V110(), "x", std::string("u\0v", 3), "ann", "e"}); }, WelcomeState::kFailed,
                  Failure, true, u8"重新登陆"},
        ReplyCase{"HalfWidthBarsDoNotSeparate", [] { return V110() + "|x|u|ann|e"; }, WelcomeState::kFailed,
                  Failure, true, u8"重新登陆"},
        ReplyCase{"ErrorPage", [] { return std::string("<html>404 Not Found</html>"); }, WelcomeState::kFailed,
                  Failure, true, u8"重新登陆"}),
    [](const ::testing::TestParamInfo<ReplyCase>& param_info) { return std::string(param_info.param.name); });

// Only the first kMaxNoticeBytes of a reply count, however long it is: what
// follows is dropped, as if never sent.
TEST(WelcomeLogicTest, OnlyTheFirstMebibyteOfAReplyCounts) {
  // Each case starts a fresh logic and checks only the resulting state and notice text.
  struct Case {
    const char* name;
    std::string reply;
    WelcomeState state;
    std::string notice;
  };
  // About 8 MiB of separators (8u << 20 is 8,388,608 bytes), far past the read limit.
  std::string bars;
  while (bars.size() < (8u << 20)) bars += G(u8"｜");
  // Padding of exactly kMaxNoticeBytes as the fourth field pushes the fifth field's start past the
  // limit, leaving four fields, so the reply fails.
  const std::string padding(kMaxNoticeBytes, 'p');
  // With bars only, every field is empty: an empty version differs from V110 and an empty flag is
  // not the optional text, so the update is mandatory with an empty update text.
  const Case cases[] = {
      {"a notice followed by megabytes of bars", EqualNotice() + bars, WelcomeState::kReady, "announcement"},
      {"nothing but bars: five empty fields", bars, WelcomeState::kUpdateRequired, ""},
      {"the fifth field begins past the first MiB",
       Notice({V110(), "x", "update text", padding, "end"}), WelcomeState::kFailed, Failure()},
  };
  for (const Case& c : cases) {
    WelcomeLogic logic(kMain, kBackup);
    FakeServer fake;
    logic.OnWelcomeCreated();
    Connect(logic, fake, c.reply);
    EXPECT_EQ(logic.View().state, c.state) << c.name;
    EXPECT_EQ(logic.View().notice, c.notice) << c.name;
  }
}

TEST(WelcomeLogicTest, FailureThenBackupServer) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  Connect(logic, fake, "");
  // A failed first connection leaves the list enabled, so a server can be chosen.
  ASSERT_EQ(logic.View().state, WelcomeState::kFailed);

  // Unlike a re-login, a server change leaves the button enabled with its re-login caption, so
  // closing no longer ends the program.
  ASSERT_TRUE(logic.OnServerChosen(1));
  const WelcomeView& v = logic.View();
  EXPECT_EQ(v.state, WelcomeState::kConnecting);
  EXPECT_EQ(v.server_index, 1);
  EXPECT_EQ(v.server_address, kBackup);
  EXPECT_EQ(v.notice, Connecting(u8"备用服务器"));
  EXPECT_TRUE(v.enter_enabled);  // a server change leaves the button as it was
  EXPECT_FALSE(v.server_list_enabled);
  EXPECT_EQ(v.enter_caption, G(u8"重新登陆"));
  EXPECT_FALSE(v.closing_ends_program);

  // Cleared so only the second connection's requests are compared.
  fake.urls.clear();
  Connect(logic, fake, EqualNotice());
  EXPECT_EQ(fake.urls, (std::vector<std::string>{kBackup + "ip.asp?a=sc", kBackup + "scbz.txt"}));
  // A good reply restores the normal caption whatever the button showed before.
  EXPECT_EQ(logic.View().state, WelcomeState::kReady);
  EXPECT_EQ(logic.View().enter_caption, G(u8"进入软件"));
  EXPECT_TRUE(logic.View().enter_enabled);
}

TEST(WelcomeLogicTest, IndexesBeyondTheMainServerUseTheBackup) {
  // Every index except 0, including out-of-range 2 and -1, selects the backup address. Accepted
  // before OnWelcomeCreated, since no connection is in progress.
  for (const int index : {1, 2, -1}) {
    WelcomeLogic logic(kMain, kBackup);
    ASSERT_TRUE(logic.OnServerChosen(index));
    EXPECT_EQ(logic.View().server_address, kBackup) << index;
    // The notice uses ServerItemText of the raw index, not of the server actually used.
    EXPECT_EQ(logic.View().notice, G(u8"程序正在连接") + ServerItemText(index) + G(u8"，请稍候......"));
  }
}

TEST(WelcomeLogicTest, ReloginConnectsAgainToTheServerInUse) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  Connect(logic, fake, "");
  ASSERT_TRUE(logic.OnServerChosen(1));
  // Two fields are too few, so this reply fails too.
  Connect(logic, fake, Notice({"a", "b"}));
  ASSERT_EQ(logic.View().state, WelcomeState::kFailed);

  // Enter after a failure only returns kStartFetch; the caller must call FetchNotice, as the next
  // Connect does. The re-login disables the button, so closing ends the program again.
  EXPECT_EQ(logic.OnEnterClicked(), WelcomeAction::kStartFetch);
  const WelcomeView& v = logic.View();
  EXPECT_EQ(v.state, WelcomeState::kConnecting);
  EXPECT_FALSE(v.enter_enabled);
  EXPECT_TRUE(v.closing_ends_program);
  EXPECT_EQ(v.notice, Failure());  // the text stays while connecting again
  fake.urls.clear();
  // The re-login uses the server chosen last, not the main server.
  Connect(logic, fake, MandatoryNotice());
  EXPECT_EQ(fake.urls, (std::vector<std::string>{kBackup + "ip.asp?a=sc", kBackup + "scbz.txt"}));
  // A mandatory update leaves the button as the re-login left it.
  EXPECT_EQ(logic.View().state, WelcomeState::kUpdateRequired);
  EXPECT_FALSE(logic.View().enter_enabled);
  EXPECT_EQ(logic.View().enter_caption, G(u8"重新登陆"));
  // With the button disabled, Enter does nothing and closing ends the program.
  EXPECT_EQ(logic.OnEnterClicked(), WelcomeAction::kNone);
  EXPECT_EQ(logic.OnWelcomeDestroying(), WelcomeAction::kEndProgram);
}

// Mandatory-update handling depends on the button left by the last connection, not only on the
// reply.
TEST(WelcomeLogicTest, MandatoryUpdateAfterAServerChangeKeepsTheButton) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  Connect(logic, fake, EqualNotice());
  ASSERT_TRUE(logic.OnServerChosen(1));
  Connect(logic, fake, MandatoryNotice());
  EXPECT_EQ(logic.View().state, WelcomeState::kUpdateRequired);
  EXPECT_EQ(logic.View().notice, "update text");
  // The button was enabled by the earlier Ready state, so Enter still lets the user in despite the
  // mandatory update.
  EXPECT_TRUE(logic.View().enter_enabled);
  EXPECT_EQ(logic.View().enter_caption, G(u8"进入软件"));
  EXPECT_EQ(logic.OnEnterClicked(), WelcomeAction::kCloseWindow);
}

TEST(WelcomeLogicTest, EnterOnReadyClosesTheWindowAndTheProgramGoesOn) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  // The button is disabled during the startup connection, so Enter returns kNone.
  EXPECT_EQ(logic.OnEnterClicked(), WelcomeAction::kNone);  // disabled while connecting
  Connect(logic, fake, EqualNotice());
  EXPECT_EQ(logic.OnEnterClicked(), WelcomeAction::kCloseWindow);
  EXPECT_TRUE(logic.Closed());
  // Once closed by Enter, a later destroy still reports kCloseWindow, not the end of the program.
  EXPECT_EQ(logic.OnWelcomeDestroying(), WelcomeAction::kCloseWindow);
}

TEST(WelcomeLogicTest, NoSecondConnectionWhileOneIsInProgress) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  Connect(logic, fake, "");  // failed: the button offers a re-login
  // Choosing the same server after a failure starts a new connection to it.
  ASSERT_TRUE(logic.OnServerChosen(0));

  int handled = 0;
  fake.during_wait = [&](const std::string&) {
    // Runs the checks only in the first request's wait; later calls, including any the nested
    // FetchNotice caused, return at once.
    if (handled++ > 0) return;
    // Events that arrive while the first request waits: the re-login button
    // stays as it was, but neither it nor the list starts a connection.
    EXPECT_FALSE(logic.View().server_list_enabled);
    EXPECT_TRUE(logic.View().enter_enabled);
    EXPECT_EQ(logic.View().enter_caption, G(u8"重新登陆"));
    EXPECT_FALSE(logic.OnServerChosen(1));
    EXPECT_EQ(logic.View().server_index, 0);
    EXPECT_EQ(logic.View().server_address, kMain);
    EXPECT_EQ(logic.OnEnterClicked(), WelcomeAction::kNone);
    // Had this sent anything, the URL list checked below would hold more than two entries.
    logic.FetchNotice(fake.Request());  // sends nothing
  };
  fake.urls.clear();
  Connect(logic, fake, EqualNotice());
  EXPECT_EQ(fake.urls, (std::vector<std::string>{kMain + "ip.asp?a=sc", kMain + "scbz.txt"}));
  EXPECT_EQ(logic.View().state, WelcomeState::kReady);
  // When the connection ends the list accepts choices again.
  EXPECT_TRUE(logic.OnServerChosen(1));  // allowed again afterwards
}

TEST(WelcomeLogicTest, EnterDuringAServerChangeLetsTheUserInAndSendsNoMore) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  Connect(logic, fake, EqualNotice());
  ASSERT_TRUE(logic.OnServerChosen(1));
  EXPECT_TRUE(logic.View().enter_enabled);
  EXPECT_EQ(logic.View().enter_caption, G(u8"进入软件"));
  EXPECT_FALSE(logic.View().server_list_enabled);
  WelcomeAction during = WelcomeAction::kNone;
  fake.during_wait = [&](const std::string&) {
    // After Enter closes the window the handler does nothing, so Enter is pressed only once.
    if (logic.Closed()) return;
    EXPECT_TRUE(logic.View().enter_enabled);
    during = logic.OnEnterClicked();
  };
  fake.urls.clear();
  Connect(logic, fake, MandatoryNotice());
  EXPECT_EQ(during, WelcomeAction::kCloseWindow);
  EXPECT_TRUE(logic.Closed());
  // Closing stops the connection after its first request: scbz.txt is never requested.
  EXPECT_EQ(fake.urls, (std::vector<std::string>{kBackup + "ip.asp?a=sc"}));
  EXPECT_EQ(logic.View().state, WelcomeState::kConnecting);  // the reply never counted
  EXPECT_EQ(logic.OnWelcomeDestroying(), WelcomeAction::kCloseWindow);
}

// The third constructor argument supplies the version text; the logic reads it when each notice
// arrives, not when the window is created.
TEST(WelcomeLogicTest, ComparesWithTheVersionTheSourceGivesWhenTheNoticeArrives) {
  std::string label = G(u8"版本号：2.0.0");
  WelcomeLogic logic(kMain, kBackup, [&label] { return label; });
  FakeServer fake;
  logic.OnWelcomeCreated();
  label = V120();  // the caption changed after the window opened
  Connect(logic, fake, Notice({V120(), G(u8"必须更新"), "update text", "announcement", "end"}));
  // The label now matches V120, so the mandatory flag is ignored and the announcement is shown.
  EXPECT_EQ(logic.View().state, WelcomeState::kReady);
  EXPECT_EQ(logic.View().notice, "announcement");

  // The built-in text is not consulted any more.
  ASSERT_TRUE(logic.OnServerChosen(1));
  // An older server version with the optional flag still gives the optional-update text: versions
  // are compared for equality, not order.
  Connect(logic, fake, Notice({V110(), Optional(), "update text", "announcement", "end"}));
  EXPECT_EQ(logic.View().notice, G(u8"当前版本号：1.2.0     -->   最新版本号：1.1.0") +
                                     "\r\n\r\nupdate text\r\n\r\nannouncement");
}

TEST(WelcomeLogicTest, HugeNoticeIsShownCutAtACharacter) {
  // One line of 900 KB (the notice stays within the part read): an odd
  // ASCII prefix, then two-byte characters, so a cut at the byte limit would
  // split a character.
  std::string huge = "x";
  const std::string word = G(u8"公告");
  while (huge.size() < 900u * 1024) huge += word;
  const struct {
    const char* name;
    std::string reply;
    std::string shown_from;  // the text the box shows the start of
  } cases[] = {
      {"equal version", Notice({V110(), "x", "update", huge, "end"}), huge},
      {"mandatory update", Notice({V120(), G(u8"必须更新"), huge, "ann", "end"}), huge},
      {"optional update", Notice({V120(), Optional(), "update", huge, "end"}),
       G(u8"当前版本号：1.1.0     -->   最新版本号：1.2.0") + "\r\n\r\nupdate\r\n\r\n" + huge},
  };
  for (const auto& c : cases) {
    WelcomeLogic logic(kMain, kBackup);
    FakeServer fake;
    logic.OnWelcomeCreated();
    Connect(logic, fake, c.reply);
    const std::string& shown = logic.View().notice;
    // The shown text is kMaxNoticeShownBytes long, or one byte less when the limit would split a
    // character.
    EXPECT_LE(shown.size(), kMaxNoticeShownBytes) << c.name;
    EXPECT_GE(shown.size(), kMaxNoticeShownBytes - 1) << c.name;
    // The cut applies to the whole shown text, including the version line and update text of the
    // optional case.
    EXPECT_EQ(shown, c.shown_from.substr(0, shown.size())) << c.name;
    // Whole characters only: the text ends after a complete "公告" pair half.
    const std::string rest = c.shown_from.substr(shown.size());
    EXPECT_TRUE(rest.starts_with(G(u8"公")) || rest.starts_with(G(u8"告"))) << c.name;
  }
}

// CutAtCharacter keeps whole characters up to max bytes: two characters with max 3 keep one,
// because its third byte would start the second.
TEST(WelcomeTexts, CutAtCharacterKeepsWholeGbkCharacters) {
  const std::string gong = G(u8"公");  // two bytes
  const struct {
    std::string text;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {gong + gong, 3, gong},
      {"a" + gong, 2, "a"},
      {"a" + gong, 3, "a" + gong},
      {"", 0, ""},
      {gong, 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutAtCharacter(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(WelcomeLogicTest, ClosingDuringAConnectionDropsTheReply) {
  WelcomeLogic logic(kMain, kBackup);
  FakeServer fake;
  logic.OnWelcomeCreated();
  Connect(logic, fake, EqualNotice());
  ASSERT_TRUE(logic.OnServerChosen(1));
  // The window closes during the ip.asp request, so scbz.txt is never asked for.
  fake.during_wait = [&](const std::string&) {
    // The user closes the window during the first request: the button was
    // enabled before the server change, so the program goes on.
    EXPECT_EQ(logic.OnWelcomeDestroying(), WelcomeAction::kCloseWindow);
  };
  fake.urls.clear();
  const WelcomeView before = logic.View();
  Connect(logic, fake, MandatoryNotice());
  EXPECT_EQ(fake.urls, (std::vector<std::string>{kBackup + "ip.asp?a=sc"}));
  EXPECT_TRUE(logic.Closed());
  EXPECT_EQ(logic.View().notice, before.notice);
  // After closing, notices are ignored and the view keeps its text.
  logic.ApplyNotice(EqualNotice());
  EXPECT_EQ(logic.View().notice, before.notice);
  // A closed window also refuses a server change.
  EXPECT_FALSE(logic.OnServerChosen(0));
}

// Drives a fresh logic into one state of the window.
struct ClosingCase {
  const char* name;
  // Drives a fresh logic and FakeServer into the state under test.
  std::function<void(WelcomeLogic&, FakeServer&)> reach;
  WelcomeAction on_close;
};

class ClosingTest : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingTest, ClosingEndsTheProgramOnlyWhileEnterIsDisabled) {
  const ClosingCase& c = GetParam();
  {
    WelcomeLogic logic(kMain, kBackup);
    FakeServer fake;
    c.reach(logic, fake);
    EXPECT_EQ(logic.View().closing_ends_program, c.on_close == WelcomeAction::kEndProgram);
    EXPECT_EQ(logic.OnWelcomeDestroying(), c.on_close);
    EXPECT_TRUE(logic.Closed());
  }
  {
    WelcomeLogic logic(kMain, kBackup);
    FakeServer fake;
    c.reach(logic, fake);
    // The exit button ends the program in every listed state, whatever the button shows.
    EXPECT_EQ(logic.OnWelcomeExitClicked(), WelcomeAction::kEndProgram);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, ClosingTest,
    ::testing::Values(
        ClosingCase{"BeforeCreation", [](WelcomeLogic&, FakeServer&) {}, WelcomeAction::kEndProgram},
        ClosingCase{"FirstConnecting", [](WelcomeLogic& l, FakeServer&) { l.OnWelcomeCreated(); },
                    WelcomeAction::kEndProgram},
        ClosingCase{"ConnectionFailed",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, "");
                    },
                    WelcomeAction::kCloseWindow},
        ClosingCase{"ReloginConnecting",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, "");
                      // The returned kStartFetch is ignored and no fetch follows, so the logic
                      // stays in the re-login connection with the button disabled.
                      l.OnEnterClicked();
                    },
                    WelcomeAction::kEndProgram},
        ClosingCase{"ServerChangeConnectingAfterFailure",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, "");
                      l.OnServerChosen(1);
                    },
                    WelcomeAction::kCloseWindow},
        ClosingCase{"UpdateRequiredFirst",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, MandatoryNotice());
                    },
                    WelcomeAction::kEndProgram},
        ClosingCase{"ServerChangeConnectingAfterUpdateRequired",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, MandatoryNotice());
                      // The button stays as the mandatory update left it, disabled, so closing
                      // during this server change ends the program.
                      l.OnServerChosen(1);
                    },
                    WelcomeAction::kEndProgram},
        ClosingCase{"Ready",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, EqualNotice());
                    },
                    WelcomeAction::kCloseWindow},
        ClosingCase{"UpdateRequiredAfterReady",
                    [](WelcomeLogic& l, FakeServer& f) {
                      l.OnWelcomeCreated();
                      Connect(l, f, EqualNotice());
                      l.OnServerChosen(1);
                      // The button enabled by Ready survives the server change and the mandatory
                      // update, so closing only closes the window.
                      Connect(l, f, MandatoryNotice());
                    },
                    WelcomeAction::kCloseWindow}),
    [](const ::testing::TestParamInfo<ClosingCase>& param_info) { return std::string(param_info.param.name); });

// --- with the HTTP request routine and local servers ------------------------

// The welcome logic over real requests: the test's thread stands in for the
// user-interface thread and runs what the requests post.
class WelcomeOverHttp : public ::testing::Test {
 protected:
  // Checks that the routine's threads finish within 10 seconds before the fixture's members are
  // destroyed.
  void TearDown() override { EXPECT_TRUE(RequestRoutineTestPeer::WaitForThreads(routine_, 10s)); }

  // Runs the posted replies until the connection has ended; false after
  // `limit`.
  bool RunUntilConnected(const WelcomeLogic& logic, std::chrono::milliseconds limit = 20s) {
    // Each poll first runs the replies posted so far on this thread, then checks whether the list
    // is enabled again, which happens when a connection ends.
    return test::WaitUntil(
        [&] {
          queue_.RunPending();
          return logic.View().server_list_enabled;
        },
        limit);
  }

  // Runs the HTTP requests on its own threads.
  RequestRoutine routine_;
  // Collects what the request threads post; tasks run only in RunPending, on the test thread.
  test::UiQueue queue_;
};

TEST_F(WelcomeOverHttp, MainServerDownThenBackupServerLetsTheUserIn) {
  const std::string notice = EqualNotice();
  test::LocalServer server;
  // Only the backup serves these paths. Its ip.asp sets a cookie, so the check below shows the
  // second request carries the cookie set by the first.
  server.server().Get("/backup/ip.asp", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "visitor=1; path=/");
    res.set_content("ok", "text/plain");
  });
  server.server().Get("/backup/scbz.txt", [&](const httplib::Request& req, httplib::Response& res) {
    // Only scbz.txt requests are logged, so the log counts notice fetches.
    server.log.Add(req);
    res.set_content(notice, "text/plain; charset=gbk");
  });
  server.Start();
  NoticeRequester requester(routine_, queue_.Poster());
  // The main server's paths are not served: its replies are error pages.
  WelcomeLogic logic(server.Url("/main/"), server.Url("/backup/"));
  logic.OnWelcomeCreated();
  int ended = 0;
  // The second argument is called once when the connection ends; it stays unused for a cancelled
  // one.
  logic.FetchNotice(requester.Request(), [&] { ++ended; });
  // FetchNotice returns before any reply: replies are handled only when the queue runs.
  EXPECT_FALSE(logic.View().server_list_enabled);  // still connecting: returned at once
  ASSERT_TRUE(RunUntilConnected(logic));
  EXPECT_EQ(logic.View().state, WelcomeState::kFailed);
  EXPECT_EQ(ended, 1);

  ASSERT_TRUE(logic.OnServerChosen(1));
  logic.FetchNotice(requester.Request());
  ASSERT_TRUE(RunUntilConnected(logic));
  EXPECT_EQ(logic.View().state, WelcomeState::kReady);
  EXPECT_EQ(logic.View().notice, "announcement");
  ASSERT_EQ(server.log.size(), 1u);
  // The Cookie header holds only the name and value from the Set-Cookie header, not its path
  // attribute.
  EXPECT_EQ(server.log.Last().Header("Cookie"), "visitor=1");
}

TEST_F(WelcomeOverHttp, ServerThatNeverAnswersFailsAfterBothTimeOuts) {
  // The gate blocks every handler until opened, so no reply is ever sent while it is closed.
  test::Gate gate;
  test::LocalServer server;
  // Opens the gate before the server stops, so blocked handlers can return and the server can shut
  // down.
  server.BeforeStop([&] { gate.Open(); });
  server.server().Get(".*", [&](const httplib::Request& req, httplib::Response&) {
    server.log.Add(req);
    gate.Enter();
  });
  server.Start();
  NoticeRequester requester(routine_, queue_.Poster(), 1);
  WelcomeLogic logic(server.Url("/main/"), server.Url("/backup/"));
  logic.OnWelcomeCreated();
  logic.FetchNotice(requester.Request());
  // The connection fails while both handlers are still blocked.
  ASSERT_TRUE(RunUntilConnected(logic));
  EXPECT_EQ(logic.View().state, WelcomeState::kFailed);
  EXPECT_EQ(logic.View().notice, Failure());
  // Releases the blocked handlers so the request threads can finish.
  gate.Open();
  EXPECT_TRUE(RequestRoutineTestPeer::WaitForThreads(routine_, 10s));
  const auto seen = server.log.All();
  // Both requests went to the main server and the failure made no request to the backup.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/main/ip.asp?a=sc");
  EXPECT_EQ(seen[1].target, "/main/scbz.txt");
}

// The window closes while the first request waits: the request is
// abandoned, its late reply is dropped and the second is never sent.
TEST_F(WelcomeOverHttp, CancelledConnectionSendsNoMoreAndDropsTheReply) {
  test::Gate gate;
  test::LocalServer server;
  server.BeforeStop([&] { gate.Open(); });
  server.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    server.log.Add(req);
    gate.Enter();
    res.set_content(EqualNotice(), "text/plain");
  });
  server.Start();
  // Creates a requester whose third argument differs from the one used in the previous test.
  NoticeRequester requester(routine_, queue_.Poster(), 30);
  WelcomeLogic logic(server.Url("/main/"), server.Url("/backup/"));
  logic.OnWelcomeCreated();
  int ended = 0;
  logic.FetchNotice(requester.Request(), [&] { ++ended; });
  // Waits until the ip.asp handler is running, so the request is in progress.
  ASSERT_TRUE(gate.WaitForVisitor(10s));
  EXPECT_TRUE(requester.Waiting());
  EXPECT_TRUE(RequestRoutineTestPeer::InProgress(routine_));
  // Closing during the startup connection ends the program, since the button is disabled.
  EXPECT_EQ(logic.OnWelcomeDestroying(), WelcomeAction::kEndProgram);
  // After Cancel the requester and the routine report nothing in progress, even though the server
  // is still holding the request.
  requester.Cancel();
  EXPECT_FALSE(requester.Waiting());
  EXPECT_FALSE(RequestRoutineTestPeer::InProgress(routine_));
  // Lets the held handler send its reply late.
  gate.Open();
  ASSERT_TRUE(RequestRoutineTestPeer::WaitForThreads(routine_, 10s));
  // Runs whatever the late reply posted; ended stays 0 and the state stays kConnecting, so it was
  // dropped.
  queue_.RunPending();
  EXPECT_EQ(ended, 0);
  // Only the ip.asp request reached the server: scbz.txt was never sent.
  EXPECT_EQ(server.log.size(), 1u);
  EXPECT_EQ(logic.View().state, WelcomeState::kConnecting);
}

}  // namespace
}  // namespace lt
