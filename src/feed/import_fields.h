// The fields of one line of a text/CSV file of draws, read without copying
// the line: the first three fields are views into the line (a quoted field
// holding "" is unescaped into a buffer the result owns), and any further
// field is only looked at, so a line of millions of empty fields costs no
// more memory than a line of three.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lt {

struct LineFields {
  // How many fields the line has (trailing empty fields of a comma-separated
  // line beyond the third are not counted).
  std::size_t count = 0;
  // The first three fields (empty views where the line has fewer). For a
  // blank-separated line of more than three fields, the third is everything
  // from the third field on, joined by single blanks (a time with a date).
  std::array<std::string_view, 3> values{};
  // Empty when the line split cleanly; GBK otherwise.
  std::string fault;

  // Storage the views may point into; reused from line to line.
  std::array<std::string, 3> unescaped;
  std::string joined;
};

// Splits a line (already trimmed, not empty) into *fields: tab-separated
// when it holds a tab outside quotes, comma-separated when commas give at
// most three fields, else blank-separated (runs of blanks count as one).
// Fields may stand in double quotes with "" for a quote inside; blanks around
// a field of a tab- or comma-separated line are dropped. The views stay valid
// as long as `line` and *fields are neither changed nor destroyed.
void SplitDrawLine(std::string_view line, LineFields* fields);

// "HH:MM" of a time text: "H:MM", "HH:MM", "HH:MM:SS", each optionally after
// a date of digits, "-", "/" and "." and a blank or "T". The empty text gives
// the empty text; none when the text is not such a time.
std::optional<std::string> ClockOfTimeText(std::string_view text);

}  // namespace lt
