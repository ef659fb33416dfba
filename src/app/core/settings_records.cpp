#include "app/core/settings_records.h"

namespace lt {

bool StorableInRecord(std::string_view gbk) {
  return gbk.find('|') == std::string_view::npos && gbk.find('\0') == std::string_view::npos;
}

std::size_t AppendWholeFormulas(std::string& record, const std::vector<std::string>& formulas,
                                std::size_t width) {
  std::size_t appended = 0;
  for (const std::string& formula : formulas) {
    if (record.size() + 1 + formula.size() > width) break;
    record += '#';
    record += formula;
    ++appended;
  }
  return appended;
}

}  // namespace lt
