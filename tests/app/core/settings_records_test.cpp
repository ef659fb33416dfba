// What a settings record text may hold, and the formula list that never ends
// in a cut formula.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "base/conversions.h"
#include "base/gbk.h"

namespace lt {
namespace {

TEST(StorableInRecord, RefusesTheSeparatorByteAndNul) {
  const struct {
    std::string text;
    bool storable;
  } cases[] = {
      {"", true},
      {"ABC69+985*8D-EE2", true},
      {Gbk(u8"岚栖计划软件提供，计划供参考。\r\n第二行#"), true},
      {"a|b", false},
      {"|", false},
      // A double-byte character whose second byte is "|".
      {Gbk(u8"東"), false},
      {Gbk(u8"億万"), false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(StorableInRecord(c.text), c.storable) << c.text;
}

TEST(AppendWholeFormulas, LeavesOutWholeFormulasFromTheFirstThatDoesNotFit) {
  const std::string head = Gbk(u8"十位|90|3|4|");
  const struct {
    const char* name;
    std::vector<std::size_t> lengths;
    std::size_t appended;
  } cases[] = {
      {"none", {}, 0},
      {"all fit", {40, 40}, 2},
      // head (12) + "#" + 499 bytes is exactly the field.
      {"exactly the field", {499}, 1},
      {"one byte over", {500}, 0},
      {"a short one after one that does not fit stays out", {40, 480, 3}, 1},
      {"fifteen 40-character formulas", std::vector<std::size_t>(15, 40), 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> formulas;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) formulas.push_back(std::string(c.lengths[i], "ABCDE"[i % 5]));
    std::string record = head;
    EXPECT_EQ(AppendWholeFormulas(record, formulas, kSettingsFieldWidth), c.appended);
    EXPECT_LE(record.size(), static_cast<std::size_t>(kSettingsFieldWidth));
    // Read back as the plan-type restore reads it: every formula comes back whole.
    const std::vector<std::string> parts = SplitText(record, "|");
    std::vector<std::string> read;
    for (const std::string& piece : SplitText(SplitMember(parts, 4), "#")) {
      if (!piece.empty()) read.push_back(piece);
    }
    EXPECT_EQ(read, std::vector<std::string>(formulas.begin(), formulas.begin() + static_cast<std::ptrdiff_t>(c.appended)));
  }
}

}  // namespace
}  // namespace lt
