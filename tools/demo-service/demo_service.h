// The bundled demo service: a deterministic stand-in for the draw data
// service and the announcement servers, so the program works out of the box.
//
// Draws: a lottery named ...分分彩 draws every minute, ...三分彩 every three
// minutes, ...五分彩 every five. The draws of a day are at whole multiples of
// the interval from local midnight, and the issue is the day and the draw's
// number within the day: "YYYYMMDD-0001" is the draw at 00:00. The digits come
// from a generator seeded with the lottery code and the issue, so the same
// moment always gives the same history.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace lt::demo {

struct DemoDraw {
  std::string issue;  // "YYYYMMDD-NNNN"
  std::string code;   // "d,d,d,d,d"
  std::string time;   // "YYYY-MM-DD HH:MM:SS"
};

inline constexpr int kDefaultRecordCount = 200;

// The `count` newest draws of the lottery at the moment `now`, newest first;
// none for a code that is not in the catalogue.
std::vector<DemoDraw> RecentDraws(std::string_view lottery_code, std::time_t now, int count);

// The five digits of a draw, from the lottery code and the issue alone.
std::string DrawDigits(std::string_view lottery_code, std::string_view issue);

// The reply to "/api?lottery=CODE": a JSON object with the draws newest first
// inside other keys and nesting; an unknown code gets a reply without records.
std::string ApiReply(std::string_view lottery_code, std::time_t now,
                     int count = kDefaultRecordCount);

struct NoticeOptions {
  std::string version = "1.1.0";  // shown after "版本号：" in the first field (UTF-8)
  bool mandatory = false;         // the second field demands the update
};

// The announcement notice as GBK text: five fields separated by "｜".
// `backup` names the backup server in the announcement.
std::string NoticeText(const NoticeOptions& options, bool backup);

struct ServiceOptions {
  NoticeOptions notice;
  int record_count = kDefaultRecordCount;
  std::function<std::time_t()> clock;  // std::time when empty
};

// Installs the handlers: "/api", and "ip.asp" and "scbz.txt" under both
// "/main/" and "/backup/".
void AddRoutes(httplib::Server& server, ServiceOptions options);

}  // namespace lt::demo
