#include "plan/plan_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plan_test_support.h"

namespace lt {
namespace {

using test::G;
using test::U;

// The characters of `draw` a position selects, in selection order.
std::string Selected(PlanType type, std::string_view position, std::string_view draw) {
  const PositionSpec selected = SelectPositions(type, position);
  std::string out;
  for (std::uint8_t k = 0; k < selected.count; ++k) out += draw[selected.chars[k] - 1];
  return out;
}

struct TypeCase {
  PlanType type;
  const char* caption;
  int field;
  std::vector<std::string> positions;
};

TEST(PlanTypeTest, CaptionsFieldsAndPositionItemsInListOrder) {
  const TypeCase cases[] = {
      {PlanType::kDingwei, "定位", 1, {"个位", "十位", "百位", "千位", "万位"}},
      {PlanType::kErma, "二码", 2, {"后二", "百十位", "千百位", "前二"}},
      {PlanType::kSanma, "三码", 3, {"后三", "中三", "前三"}},
      {PlanType::kSima, "四码", 4, {"后四", "前四"}},
      {PlanType::kWuma, "五码", 5, {"五星"}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(U(PlanTypeCaption(c.type)), c.caption);
    PlanType back = PlanType::kWuma == c.type ? PlanType::kDingwei : PlanType::kWuma;
    ASSERT_TRUE(PlanTypeFromCaption(G(c.caption), &back));
    EXPECT_EQ(back, c.type);
    EXPECT_EQ(PlanTypeSettingsField(c.type), c.field);
    std::vector<std::string> positions;
    for (const std::string& p : PlanTypePositions(c.type)) positions.push_back(U(p));
    EXPECT_EQ(positions, c.positions);
  }
  PlanType unused = PlanType::kSanma;
  // The settings field names are not radio captions.
  EXPECT_FALSE(PlanTypeFromCaption(G("二星"), &unused));
  EXPECT_FALSE(PlanTypeFromCaption("", &unused));
  EXPECT_EQ(unused, PlanType::kSanma);
}

struct SelectCase {
  PlanType type;
  const char* position;
  const char* selected;  // characters of the draw 20374, in selection order
};

TEST(PlanTypeTest, SelectsTheDrawCharactersOfEachPosition) {
  const SelectCase cases[] = {
      {PlanType::kDingwei, "个位", "4"},
      {PlanType::kDingwei, "十位", "7"},
      {PlanType::kDingwei, "百位", "3"},
      {PlanType::kDingwei, "千位", "0"},
      {PlanType::kDingwei, "万位", "2"},
      {PlanType::kErma, "后二", "47"},
      {PlanType::kErma, "百十位", "73"},
      {PlanType::kErma, "千百位", "30"},
      {PlanType::kErma, "前二", "02"},
      {PlanType::kSanma, "后三", "473"},
      {PlanType::kSanma, "中三", "730"},
      {PlanType::kSanma, "前三", "302"},
      {PlanType::kSima, "后四", "4730"},
      {PlanType::kSima, "前四", "7302"},
      // 五码 selects all five whatever the position says.
      {PlanType::kWuma, "五星", "47302"},
      {PlanType::kWuma, "", "47302"},
      {PlanType::kWuma, "个位", "47302"},
      // Positions of another type, or near misses, select nothing.
      {PlanType::kDingwei, "后二", ""},
      {PlanType::kErma, "个位", ""},
      {PlanType::kSanma, "后二", ""},
      {PlanType::kSima, "五星", ""},
      {PlanType::kDingwei, "个位 ", ""},
      {PlanType::kDingwei, "", ""},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(std::string(U(PlanTypeCaption(c.type))) + " " + c.position);
    EXPECT_EQ(Selected(c.type, G(c.position), "20374"), c.selected);
  }
}

struct CoverCase {
  PlanType type;
  const char* position;
  const char* plan;
  const char* draw;
  bool right;
};

TEST(PlanTypeTest, APlanIsRightWhenEverySelectedDigitIsAmongItsDigits) {
  const CoverCase cases[] = {
      {PlanType::kDingwei, "个位", "14579", "20374", true},
      {PlanType::kDingwei, "个位", "14579", "20378", false},
      {PlanType::kDingwei, "万位", "14579", "20374", false},
      {PlanType::kErma, "百十位", "37", "20374", true},
      {PlanType::kErma, "百十位", "0123456", "20374", false},  // 7 missing
      {PlanType::kErma, "百十位", "7", "20374", false},        // 3 missing
      {PlanType::kSima, "后四", "0347", "20374", true},
      {PlanType::kSima, "后四", "0237", "20374", false},
      {PlanType::kSima, "前四", "0237", "20374", true},
      {PlanType::kSima, "前四", "0347", "20374", false},
      {PlanType::kWuma, "五星", "02347", "20374", true},
      {PlanType::kWuma, "五星", "23479", "20374", false},  // 0 missing
      {PlanType::kWuma, "五星", "01234", "11111", true},   // repeated digits need one each
      {PlanType::kWuma, "五星", "0123456789", "98765", true},
      // An empty plan (count 0) is never right.
      {PlanType::kDingwei, "个位", "", "20374", false},
      // A code too short for the position cannot be judged right.
      {PlanType::kDingwei, "个位", "0123456789", "2037", false},
      {PlanType::kDingwei, "万位", "0123456789", "2037", true},
      // An unknown position selects nothing and is never right.
      {PlanType::kDingwei, "后二", "0123456789", "20374", false},
      // A selected character that is not a digit is never among the digits.
      {PlanType::kDingwei, "个位", "0123456789", "2037a", false},
      {PlanType::kDingwei, "万位", "0123456789", "2037a", true},
      {PlanType::kErma, "后二", "0123456789", "203 4", false},
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " " + c.plan + " " + c.draw);
    const PositionSpec selected = SelectPositions(c.type, G(c.position));
    EXPECT_EQ(PlanCovers(c.plan, c.draw, selected), c.right);
    // The same test on the plan's digit set, as the search walks it.
    EXPECT_EQ(PlanSetCovers(PlanDigitSet(c.plan), c.draw, selected), c.right);
  }
}

// Every set of digits as a plan, against draws with digits, other bytes and
// too few characters, at every position of every type: the test on the digit
// set answers as the test on the digits.
TEST(PlanTypeTest, TheDigitSetCoversWhatItsDigitsCover) {
  const char* const draws[] = {"20374", "99999", "01234", "5678", "2", "", "2a3B4", "20\xb0\xa1", "7 8-9"};
  for (const PlanType type :
       {PlanType::kDingwei, PlanType::kErma, PlanType::kSanma, PlanType::kSima, PlanType::kWuma}) {
    std::vector<std::string> positions = PlanTypePositions(type);
    positions.push_back(G("未知"));
    for (const std::string& position : positions) {
      const PositionSpec selected = SelectPositions(type, position);
      for (unsigned set = 0; set < 1024; ++set) {
        std::string plan;
        for (int d = 0; d <= 9; ++d) {
          if ((set & (1u << d)) != 0) plan.push_back(static_cast<char>('0' + d));
        }
        ASSERT_EQ(PlanDigitSet(plan), set) << plan;
        for (const char* draw : draws) {
          ASSERT_EQ(PlanSetCovers(PlanDigitSet(plan), draw, selected), PlanCovers(plan, draw, selected))
              << PlanTypeSettingsField(type) << " " << U(position) << " plan " << plan << " draw " << draw;
        }
      }
    }
  }
}

TEST(PlanTypeTest, PositionIndexIsTheExactItemOrTheFirst) {
  EXPECT_EQ(PlanTypePositionIndex(PlanType::kDingwei, G("十位")), 1);
  EXPECT_EQ(PlanTypePositionIndex(PlanType::kErma, G("后二")), 0);
  EXPECT_EQ(PlanTypePositionIndex(PlanType::kErma, G("千百位")), 2);
  EXPECT_EQ(PlanTypePositionIndex(PlanType::kErma, G("万位")), 0);    // another type's position
  EXPECT_EQ(PlanTypePositionIndex(PlanType::kDingwei, G("十位 ")), 0);  // compared exactly
  EXPECT_EQ(PlanTypePositionIndex(PlanType::kWuma, G("五星")), 0);
}

}  // namespace
}  // namespace lt
