// The --start option of report and search: one reading for both.
#include <string>

#include "base/gbk.h"
#include "feed/history_scan.h"
#include "ops.h"

namespace lt {

bool StartSelectionOption(const DrawList& history, const std::string& value, int* selected, std::string* problem) {
  // An issue of the history first: the verification start list holds one
  // item per issue after its fixed choices.
  const std::vector<std::string> items = VerificationStartItems(history);
  const std::string issue = GbkFromUtf8(value);
  for (std::size_t k = kFixedVerificationItems; k < items.size(); ++k) {
    if (items[k] == issue) {
      *selected = static_cast<int>(k);
      return true;
    }
  }
  // Then the list's index, a whole number of decimal digits.
  if (!value.empty() && value.size() <= 10 && value.find_first_not_of("0123456789") == std::string::npos) {
    const long long index = std::stoll(value);
    if (index <= kMaxStartOption) {
      *selected = static_cast<int>(index);
      return true;
    }
  }
  *problem = "--start " + value + " is neither an issue of the history nor a list index (0 to " +
             std::to_string(kMaxStartOption) + ")";
  return false;
}

}  // namespace lt
