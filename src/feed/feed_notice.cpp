/*
 * Builds the status-line texts (GBK) that report a failed load or live fetch, what a load skipped
 * and which rows are still shown. ReadProblem picks one cause for a read without draws: a transfer
 * failure first, then a status other than 2xx, then what the scanned reply lacks. The other
 * functions wrap that cause in a full sentence, and LocalClockText gives the clock time that
 * LiveFailingText names.
 */
#include "feed/feed_notice.h"

#include <cstdio>
#include <ctime>

#include "base/gbk.h"
#include "base/local_time.h"

namespace lt {
namespace {

std::string Quoted(const std::string& text) { return Gbk(u8"“") + text + Gbk(u8"”"); }

// Maps each transfer failure to a short cause; kNone, or any value outside the switch, falls
// through to the generic read-failed text.
const std::string& FailureText(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kNone:
      break;
    case HttpFailure::kBadRequest:
      return Gbk(u8"服务地址无效");
    case HttpFailure::kUnreachable:
      return Gbk(u8"无法连接服务器");
    case HttpFailure::kTimedOut:
      return Gbk(u8"服务器没有及时回复");
    case HttpFailure::kBrokenOff:
      return Gbk(u8"连接中断");
    case HttpFailure::kBadReply:
      return Gbk(u8"服务器的回复无效");
    case HttpFailure::kTls:
      return Gbk(u8"安全连接失败");
    case HttpFailure::kRedirect:
      return Gbk(u8"重定向被拒绝");
    case HttpFailure::kTooLong:
      return Gbk(u8"回复超过大小上限");
    case HttpFailure::kCancelled:
      return Gbk(u8"读取被取消");
  }
  return Gbk(u8"读取失败");
}

}  // namespace

// A transport failure outranks the status, and the status outranks the body, so a 500 reply
// without a transfer failure reads "HTTP 500" whatever its body holds.
std::string ReadProblem(const HttpFileReply& reply, const HistoryScan& scan) {
  if (reply.failure != HttpFailure::kNone) return FailureText(reply.failure);
  if (!reply.Succeeded()) return "HTTP " + std::to_string(reply.status);
  // Any draw at all makes the read good; skipped records are then reported by SkippedRecordsText
  // instead.
  if (!scan.draws.empty()) return {};
  // Skipped records outrank a cut reply, so a reply with one bad record and then a cut one is
  // reported as holding no valid record.
  if (scan.bad_codes + scan.malformed > 0) return Gbk(u8"回复中没有有效的开奖记录");
  if (scan.cut) return Gbk(u8"回复在第一条记录中途中断");
  return Gbk(u8"回复中没有开奖记录");
}

std::string SkippedRecordsText(const HistoryScan& scan) {
  std::string text;
  // Joins the parts with a full-width semicolon, with none before the first part.
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += Gbk(u8"；");
    text += part;
  };
  if (scan.bad_codes > 0) {
    std::string issues;
    for (const std::string& issue : scan.bad_code_issues) {
      if (!issues.empty()) issues += Gbk(u8"、");
      issues += issue;
    }
    // Only the first kMaxNamedSkips issues are named, so 12 bad codes name 10 issues and then mark
    // the list as incomplete.
    if (scan.bad_codes > scan.bad_code_issues.size()) issues += Gbk(u8"等");
    add(Gbk(u8"已跳过") + std::to_string(scan.bad_codes) + Gbk(u8"期开奖号不是五位数字的记录：") + issues);
  }
  if (scan.malformed > 0) add(Gbk(u8"已跳过") + std::to_string(scan.malformed) + Gbk(u8"条无效的记录"));
  if (scan.cut) add(Gbk(u8"回复在一条记录中途中断，该记录未载入"));
  return text;
}

std::string LoadFailedText(const std::string& problem) {
  return Gbk(u8"开奖记录载入失败（") + problem + Gbk(u8"），显示的仍是之前的记录");
}

std::string NothingLoadedText(const std::string& problem) {
  return Gbk(u8"开奖记录载入失败（") + problem + Gbk(u8"），没有可显示的记录");
}

std::string ArchiveShownText(const std::string& problem, std::size_t count) {
  return Gbk(u8"开奖记录载入失败（") + problem + Gbk(u8"），显示的是本地存档中的") + std::to_string(count) +
         Gbk(u8"期开奖记录");
}

std::string SwitchFailedText(const std::string& picked, const std::string& problem, const std::string& shown,
                             bool imported) {
  const std::string rows = imported ? Gbk(u8"导入的开奖记录") : Quoted(shown) + Gbk(u8"的开奖记录");
  return Gbk(u8"切换到") + Quoted(picked) + Gbk(u8"失败（") + problem + Gbk(u8"），显示的仍是") + rows +
         Gbk(u8"；点“重新载入记录”再试");
}

std::string LiveFailingText(int count, const std::string& problem, const std::string& last_good) {
  std::string text = Gbk(u8"实时开奖已连续") + std::to_string(count) + Gbk(u8"次获取失败（") + problem + Gbk(u8"）");
  // An empty last_good means no fetch or load has succeeded yet, and the text says so instead of
  // naming a time.
  text += last_good.empty() ? Gbk(u8"，此前没有成功过") : Gbk(u8"，最后一次成功在") + last_good;
  return text;
}

std::string LocalClockText() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalCalendar(now);
  // "HH:MM:SS" takes 8 characters plus the terminator, which fits the 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace lt
