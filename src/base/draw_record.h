// One draw of a lottery and the draw history, newest first.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lt {

struct DrawRecord {
  std::string issue;  // e.g. "20180407-1256", compared only as exact text
  std::string code;   // the draw code with commas removed, normally five digits
  std::string time;   // "HH:MM" (five bytes from position 12 of the service's time)
  // The whole time text as the service or the file gave it (e.g.
  // "2018-04-07 12:56:00"); empty when none was given. Orders draws and is
  // what the CSV export writes; the grid shows `time`.
  std::string full_time = {};
};

// The history as the grid shows it: element 0 is grid row 1 (the newest draw).
using DrawList = std::vector<DrawRecord>;

// An immutable view of the history that readers on other threads (the formula
// search) hold while the feed replaces the current one.
using HistorySnapshot = std::shared_ptr<const DrawList>;

}  // namespace lt
