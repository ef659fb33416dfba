// Fixtures shared by the plan engine tests: histories, verification-start
// lists and GBK/UTF-8 helpers so expectations read in plain Chinese.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/gbk.h"
#include "base/draw_record.h"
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

}  // namespace lt::test
