// Draw histories the tests build: codes given oldest first, a numbered
// table given newest first, and a pseudo-random history from a fixed seed
// (the same draws on every run).
#pragma once

#include <cstddef>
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

// Codes given newest first, numbered down to 1: the draw numbered k has the
// issue 20240101-000k (four digits) and the time 00:0k (two), as a small
// hand-written table would hold them.
inline DrawList NumberedDraws(const std::vector<std::string>& newest_first) {
  auto padded = [](int number, std::size_t width) {
    std::string text = IntToText(number);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
  };
  DrawList history;
  int number = static_cast<int>(newest_first.size());
  for (const std::string& code : newest_first) {
    history.push_back({"20240101-" + padded(number, 4), code, "00:" + padded(number, 2)});
    --number;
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
// one less. `digits` limits each character to 0 .. digits - 1 (small values
// give long runs of the same digits).
inline DrawList RandomDraws(int draws, std::uint32_t seed, int newest_suffix, int digits = 10) {
  DrawList list;
  std::uint32_t x = seed;
  for (int i = 0; i < draws; ++i) {
    std::string code;
    for (int d = 0; d < 5; ++d) {
      x = x * 1103515245u + 12345u;
      code += static_cast<char>('0' + (x >> 16) % static_cast<std::uint32_t>(digits));
    }
    list.push_back({"20240101-" + IntToText(newest_suffix - i), code, "10:00"});
  }
  return list;
}

}  // namespace lt::test
