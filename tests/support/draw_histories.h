// Draw histories the engine tests build: codes given oldest first, and a
// pseudo-random history from a fixed seed (the same draws on every run).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/draw_record.h"

namespace lt::test {

// Draw codes given oldest first, as a history (newest first).
inline DrawList History(const std::vector<std::string>& oldest_first) {
  DrawList history;
  int suffix = static_cast<int>(oldest_first.size());
  for (auto it = oldest_first.rbegin(); it != oldest_first.rend(); ++it, --suffix) {
    history.push_back({"20240101-" + IntToText(1000 + suffix), *it, "10:00"});
  }
  return history;
}

// Codes whose 个位 is the given digit, oldest first.
inline std::vector<std::string> Units(const std::string& digits) {
  std::vector<std::string> codes;
  for (char d : digits) codes.push_back(std::string("0000") + d);
  return codes;
}

// `draws` codes from a linear congruential sequence started at `seed`,
// newest first; the newest issue ends in `newest_suffix`, each older one in
// one less.
inline DrawList RandomDraws(int draws, std::uint32_t seed, int newest_suffix) {
  DrawList list;
  std::uint32_t x = seed;
  for (int i = 0; i < draws; ++i) {
    std::string code;
    for (int d = 0; d < 5; ++d) {
      x = x * 1103515245u + 12345u;
      code += static_cast<char>('0' + (x >> 16) % 10);
    }
    list.push_back({"20240101-" + IntToText(newest_suffix - i), code, "10:00"});
  }
  return list;
}

}  // namespace lt::test
