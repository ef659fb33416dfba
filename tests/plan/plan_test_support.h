// Fixtures shared by the plan engine tests: histories, verification-start
// lists and GBK/UTF-8 helpers so expectations read in plain Chinese.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk.h"
#include "base/draw_record.h"
#include "support/plan_settings_of.h"
#include "support/text.h"

namespace lt::test {

// A history newest first: the first code is the draw with `newest_suffix`, each
// further code one issue older. Issue numbers are "<day>-NNNN" (or "-NNN"
// with `digits` 3).
inline DrawList History(int newest_suffix, const std::vector<std::string>& codes_newest_first,
                        const std::string& day = "20180407", int digits = 4) {
  DrawList list;
  int suffix = newest_suffix;
  for (const std::string& code : codes_newest_first) {
    char issue[64];
    std::snprintf(issue, sizeof issue, "%s-%0*d", day.c_str(), digits, suffix--);
    list.push_back(DrawRecord{issue, code, "12:00"});
  }
  return list;
}

// The verification-start list as a fresh load fills it: the three fixed
// choices, then one issue number per history row (item k holds row k - 2).
inline std::vector<std::string> StartItems(const DrawList& history) {
  std::vector<std::string> items{G(u8"最近20期"), G(u8"最近40期"), G(u8"最近60期")};
  for (const DrawRecord& draw : history) items.push_back(draw.issue);
  return items;
}

// The published example: seven draws of 币安比特币分分彩, newest first, the
// issues 20180407-1254 down to 20180407-1248.
inline DrawList ExampleHistory() {
  return History(1254, {"20374", "51608", "48219", "66842", "92746", "03570", "11111"});
}

// The published example's report (UTF-8): periods 3, count 5, the formula
// DB*97+49, 定位 个位, started at the issue 1249, signature 岚栖, markers
// 对/错/准备..., ten lines shown, the remark below.
inline constexpr char kExampleReport[] =
    "1249-1251|岚栖个位计划【01357】1252期〖48219〗错[3]\r\n"
    "1253-1255|岚栖个位计划【14579】1254期〖20374〗对[2]\r\n"
    "1255-1257|岚栖个位计划【23689】准备...[0]\r\n"
    "\r\n"
    "计划条数：2，正确1，错误1，准确率：50%\r\n"
    "币安比特币分分彩 [20180407-1254] 开奖号码 【20374】\r\n"
    "\r\n"
    "岚栖计划软件提供，计划供参考。";

}  // namespace lt::test
