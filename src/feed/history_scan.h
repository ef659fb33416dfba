// Reading the draw data service's reply: the key scan of the history loader
// and of the live monitor, and the verification-start list built from a
// history. Texts are byte strings; positions are 1-based.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/draw_record.h"

namespace lt {

// After a record has been read, the next search for an issue key starts this
// many positions after the previous issue key.
inline constexpr int kRecordStride = 50;

// The key texts of a record: the key name, its closing quote, the colon and
// the value's opening quote.
inline constexpr std::string_view kIssueKey = "issue\":\"";
inline constexpr std::string_view kCodeKey = "code\":\"";
inline constexpr std::string_view kTimeKey = "time\":\"";

// The text between the first `key` at or after position `from` (below 1
// counts as 1) and the next `delimiter` after it. Empty when the key is not
// found, when there is no delimiter after it, or when nothing lies between.
std::string ExtractBetween(std::string_view text, std::string_view key, std::string_view delimiter,
                           int from);

// The longest issue, code or time value a record may hold, in bytes. Real
// values are a few dozen bytes at most; a record with a longer value is
// malformed and is not read, so nothing a service sends can make the history
// (and every report and repaint built from it) absurdly large.
inline constexpr std::size_t kMaxRecordValueBytes = 64;

// The record whose issue key is at position `issue_position`: the issue
// value, the code value with every "," removed, the whole time value as
// `full_time` and 5 bytes of it from position 12 as `time` (fewer or none
// when the value is shorter). A value whose key or closing quote is missing
// is empty. None when the issue, code or time value (as sent, commas
// included) is longer than kMaxRecordValueBytes. The record is not checked
// further (see ScanHistory).
std::optional<DrawRecord> ReadRecordAt(std::string_view text, int issue_position);

// What the scan of a reply found.
struct HistoryScan {
  // The draws, in reply order (newest first).
  DrawList draws;
  // Records skipped because their code, commas removed, is not five digits:
  // how many, and the issues of the first kMaxNamedSkips of them.
  std::size_t bad_codes = 0;
  std::vector<std::string> bad_code_issues;
  // Records skipped because their issue is no draw issue (IsDrawIssue) or a
  // value is longer than kMaxRecordValueBytes.
  std::size_t malformed = 0;
  // The reply ends inside a record: after its issue key, before the closing
  // quote of its time value (a key of the record or a closing quote never
  // comes). That record is not read; the records before it are.
  bool cut = false;

  static constexpr std::size_t kMaxNamedSkips = 10;
};

// Every record of a reply, in reply order (newest first). Scans from position
// 1; after each record the next issue key is searched 50 positions after the
// previous one. A record is read from its issue key: the issue, code and time
// values are the first ones after that key. A record that is not a draw
// (a malformed one, see ReadRecordAt; an issue IsDrawIssue refuses; a code
// that is not five digits) is skipped and counted, and the scan goes on 50
// positions after its issue key as after any other record. A record cut off
// by the end of the reply ends the scan. No upper limit on the count. Takes
// time in proportion to the reply's length, whatever it holds.
HistoryScan ScanHistory(std::string_view reply);

// The draws of ScanHistory.
DrawList ParseHistory(std::string_view reply);

// The verification-start list after a load: "最近20期", "最近40期",
// "最近60期", then the issue of every history row, newest first (index r + 2
// is row r's issue).
std::vector<std::string> VerificationStartItems(const DrawList& history);

// The number of fixed items at the head of the verification-start list.
inline constexpr int kFixedVerificationItems = 3;
// The item selected after a load ("最近40期").
inline constexpr int kDefaultVerificationSelection = 1;

// Where a new draw's issue went in the verification-start list and which
// index is selected afterwards.
struct VerificationInsert {
  int index;
  int selected;
};

// Adds a new draw's issue to the verification-start list so that the list
// keeps its layout (the fixed items first, then issues newest first): the
// issue goes right after the fixed items, at index 3. The returned selection
// points at the same item as `selected` did: a selected issue moves down with
// its item (selection + 1); a selected fixed item or no selection (-1) stays.
// A list shorter than the fixed items gets the issue at its end.
VerificationInsert InsertNewIssue(std::vector<std::string>& items, std::string issue, int selected);

}  // namespace lt
