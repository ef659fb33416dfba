/*
 * Generates repeatable draw records for the catalogue's lottery codes and serves them over HTTP,
 * along with a notice text under a main and a backup path. A draw's digits depend only on the
 * lottery code and the issue text, which are hashed into a seed, so an issue always shows the same
 * code. RecentDraws walks back from the draw slot at or before the clock's time, one slot per
 * record and across midnight. ApiReply turns those records into a JSON reply. AddRoutes binds that
 * reply and the notices to a server.
 */
#include "demo_service.h"

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "base/gbk.h"
#include "base/local_time.h"
#include "feed/lottery_catalogue.h"

namespace lt::demo {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// 1440 minutes. Dividing it by the interval gives the slots in a day: 1440 for one minute, 480 for
// three, 288 for five.
constexpr int kMinutesPerDay = 24 * 60;

// Minutes between draws of a catalogue code; 0 for an unknown code.
int IntervalOf(std::string_view lottery_code) {
  // A code is looked up by its catalogue entry, and the interval is read through that entry's
  // display name, not through the code.
  for (const LotteryKind& kind : LotteryCatalogue()) {
    if (kind.code == lottery_code) return DrawIntervalMinutes(kind.display_name);
  }
  return 0;
}

// The SplitMix64 step: it advances `state` in place and returns a mixed value, so successive calls
// on one state give a repeatable sequence.
std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The 64-bit FNV-1a hash. The optional start value lets several texts be chained into one hash.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 0xCBF29CE484222325ull) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// tm counts years from 1900 and months from 0, so both are shifted to give a calendar date.
year_month_day LocalDay(const std::tm& local) {
  return year_month_day{std::chrono::year{local.tm_year + 1900},
                        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Puts a comma between characters, so "30791" becomes "3,0,7,9,1". An empty text stays empty.
std::string WithCommas(std::string_view digits) {
  std::string code;
  for (const char digit : digits) {
    if (!code.empty()) code.push_back(',');
    code.push_back(digit);
  }
  return code;
}

}  // namespace

std::string DrawDigits(std::string_view lottery_code, std::string_view issue) {
  // Hashes the code, then "|", then the issue, in that order. The separator keeps code "ab" with
  // issue "c" apart from code "a" with issue "bc".
  std::uint64_t state = Fnv1a(issue, Fnv1a("|", Fnv1a(lottery_code)));
  std::string digits;
  // Five digits, each taken as the next SplitMix64 value mod 10.
  for (int i = 0; i < 5; ++i) digits.push_back(static_cast<char>('0' + SplitMix64(state) % 10));
  return digits;
}

std::vector<DemoDraw> RecentDraws(std::string_view lottery_code, std::time_t now, int count) {
  std::vector<DemoDraw> draws;
  const int interval = IntervalOf(lottery_code);
  // An unknown code or a count of zero or less gives no records.
  if (interval <= 0 || count <= 0) return draws;
  const std::tm local = LocalCalendar(now);
  year_month_day day = LocalDay(local);
  const int draws_per_day = kMinutesPerDay / interval;
  // For example, with a 5-minute interval at 10:07 the slot is 607 / 5 = 121. That draw is at
  // minute 605 (10:05) and gets issue number 122.
  int slot = (local.tm_hour * 60 + local.tm_min) / interval;  // the draw at or before now
  draws.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int y = static_cast<int>(day.year());
    const unsigned m = static_cast<unsigned>(day.month());
    const unsigned d = static_cast<unsigned>(day.day());
    const int minute = slot * interval;
    char issue[32];
    // The issue is the local date plus the 1-based slot in four digits, for example
    // "20xx0101-0122". DrawDigits is seeded from this exact text.
    std::snprintf(issue, sizeof issue, "%04d%02u%02u-%04d", y, m, d, slot + 1);
    char time[32];
    std::snprintf(time, sizeof time, "%04d-%02u-%02u %02d:%02d:00", y, m, d, minute / 60, minute % 60);
    draws.push_back({issue, WithCommas(DrawDigits(lottery_code, issue)), time});
    // Stepping back past slot 0 moves to the previous calendar day through sys_days, so month and
    // year ends are handled. Counting resumes at that day's last slot, for example 287 for a
    // 5-minute interval.
    if (--slot < 0) {
      day = year_month_day{sys_days{day} - days{1}};
      slot = draws_per_day - 1;
    }
  }
  return draws;
}

std::string ApiReply(std::string_view lottery_code, std::time_t now, int count) {
  const int interval = IntervalOf(lottery_code);
  // An unknown code gets a fixed error body. A code reaches the reply text only once it has
  // matched a catalogue entry.
  if (interval <= 0) {
    return R"({"code":404,"message":"unknown lottery","data":{"total":0,"list":[]}})";
  }
  const std::vector<DemoDraw> draws = RecentDraws(lottery_code, now, count);
  const std::tm local = LocalCalendar(now);
  char server_time[32];
  std::strftime(server_time, sizeof server_time, "%Y-%m-%d %H:%M:%S", &local);

  std::string reply;
  reply.reserve(200 + draws.size() * 200);
  reply += R"({"code":0,"message":"ok","lottery":")";
  reply += lottery_code;
  reply += R"(","server_time":")";
  reply += server_time;
  // The interval is sent in seconds: 5 minutes becomes 300.
  reply += R"(","interval":)" + std::to_string(interval * 60);
  reply += R"(,"data":{"total":)" + std::to_string(draws.size()) + R"(,"list":[)";
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const DemoDraw& draw = draws[i];
    // Starting with low at 9 and high at 0 makes the first digit set both. For "3,7,0,9,1": sum
    // 20, span 9 - 0 = 9, tags "even" and "small".
    int sum = 0;
    int low = 9;
    int high = 0;
    for (const char c : draw.code) {
      if (c == ',') continue;
      sum += c - '0';
      low = std::min(low, c - '0');
      high = std::max(high, c - '0');
    }
    if (i != 0) reply += ',';
    // Ids count down from the total, so the newest draw, which comes first, has the highest id and
    // the oldest has 1.
    reply += R"({"id":)" + std::to_string(draws.size() - i);
    reply += R"(,"issue":")" + draw.issue;
    reply += R"(","code":")" + draw.code;
    reply += R"(","time":")" + draw.time;
    reply += R"(","detail":{"sum":)" + std::to_string(sum);
    reply += R"(,"span":)" + std::to_string(high - low);
    reply += R"(,"tags":[")";
    reply += sum % 2 == 1 ? "odd" : "even";
    reply += R"(",")";
    // A sum of 23 or more is "big". Five digits can sum to at most 45.
    reply += sum >= 23 ? "big" : "small";
    reply += R"("]},"status":1})";
  }
  reply += "]}}";
  return reply;
}

// Builds five fields joined by the full-width bar: the version, whether the update is mandatory,
// the new-version message, a welcome that names the main or backup server, and a closing label.
std::string NoticeText(const NoticeOptions& options, bool backup) {
  const std::string& bar = Gbk(u8"｜");
  std::string text = Gbk(u8"版本号：") + GbkFromUtf8(options.version);
  text += bar;
  text += options.mandatory ? Gbk(u8"旧版本已停用，请更新后使用") : Gbk(u8"不更新可使用");
  text += bar;
  text += Gbk(u8"发现新版本 ") + GbkFromUtf8(options.version) +
          Gbk(u8"，请到下载群下载新版本，安装后即可继续使用。");
  text += bar;
  text += Gbk(u8"欢迎使用！这里是程序自带的本地演示服务（") +
          (backup ? Gbk(u8"备用服务器") : Gbk(u8"主服务器")) +
          Gbk(u8"）。开奖记录由本机按固定规则生成，每分钟、每三分钟或每五分钟开出一期，"
              u8"仅供试用和演示，祝您使用愉快！");
  text += bar;
  text += Gbk(u8"本地演示");
  return text;
}

void AddRoutes(httplib::Server& server, ServiceOptions options) {
  // With no clock set, replies follow the wall clock. Tests can pass a fixed clock to get fixed
  // draws.
  if (!options.clock) options.clock = [] { return std::time(nullptr); };

  // The options are captured by value, so each reply uses the clock and the record count as they
  // were when the routes were added.
  server.Get("/api", [options](const httplib::Request& request, httplib::Response& response) {
    const std::string code = request.get_param_value("lottery");
    response.set_header("Cache-Control", "no-cache");
    response.set_content(ApiReply(code, options.clock(), options.record_count),
                         "application/json; charset=utf-8");
  });

  for (const bool backup : {false, true}) {
    const std::string base = backup ? "/backup/" : "/main/";
    server.Get(base + "ip.asp", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "demo_visitor=local; Path=/");
      response.set_content("ok", "text/plain");
    });
    // The notice is built once per path, when the route is added, and the same GBK bytes are
    // served on every request.
    server.Get(base + "scbz.txt",
               [notice = NoticeText(options.notice, backup)](const httplib::Request&,
                                                             httplib::Response& response) {
                 response.set_header("Cache-Control", "no-cache");
                 response.set_content(notice, "text/plain; charset=gbk");
               });
  }
}

}  // namespace lt::demo
