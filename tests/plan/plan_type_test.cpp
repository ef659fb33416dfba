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
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " " + c.plan + " " + c.draw);
    EXPECT_EQ(PlanCovers(c.plan, c.draw, SelectPositions(c.type, G(c.position))), c.right);
  }
}

struct RestoreCase {
  const char* name;
  PlanType type;
  const char* record;
  std::size_t parts;
  int position_index;
  std::optional<std::vector<std::string>> texts;     // accuracy, periods, count
  std::optional<std::vector<std::string>> formulas;  // the search list rows
  const char* formula_position;
};

TEST(PlanTypeTest, RestoresTheControlsFromASavedRecord) {
  using Texts = std::vector<std::string>;
  const RestoreCase cases[] = {
      {"initial 二星 field", PlanType::kErma, "后二|90|4|5|#2D917-9A3GEC+2C#76420*02C52086*D6G0", 5, 0,
       Texts{"90", "4", "5"}, Texts{"2D917-9A3GEC+2C", "76420*02C52086*D6G0"}, "后二"},
      {"empty field keeps everything", PlanType::kWuma, "", 0, 0, std::nullopt, std::nullopt, "五星"},
      {"three parts keep everything", PlanType::kDingwei, "十位|90|3", 3, 0, std::nullopt, std::nullopt, "个位"},
      {"unknown position selects item 0", PlanType::kErma, "万位|80|2|6|#A+B", 5, 0, Texts{"80", "2", "6"},
       Texts{"A+B"}, "后二"},
      {"# alone adds no row", PlanType::kErma, "百十位|90|4|5|#", 5, 1, Texts{"90", "4", "5"}, Texts{}, "百十位"},
      {"empty pieces between # add no row", PlanType::kErma, "前二|90|4|5|#A##B#", 5, 3, Texts{"90", "4", "5"},
       Texts{"A", "B"}, "前二"},
      {"four parts ending with | clear the list", PlanType::kErma, "千百位|85|5|6|", 4, 2, Texts{"85", "5", "6"},
       Texts{}, "千百位"},
      {"empty inner parts are restored as empty", PlanType::kDingwei, "个位||3||#C2+3D97+E7", 5, 0,
       Texts{"", "3", ""}, Texts{"C2+3D97+E7"}, "个位"},
      {"four parts without the trailing |", PlanType::kSima, "前四|70|2|8", 4, 1, Texts{"70", "2", "8"}, Texts{},
       "前四"},
      {"五码 with its position", PlanType::kWuma, "五星|60|5|9|#E8+6G", 5, 0, Texts{"60", "5", "9"}, Texts{"E8+6G"},
       "五星"},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanTypeRestore r = RestorePlanTypeRecord(c.type, G(c.record));
    EXPECT_EQ(r.parts.size(), c.parts);
    EXPECT_EQ(r.position_index, c.position_index);
    EXPECT_EQ(U(r.formula_position), c.formula_position);
    if (c.texts) {
      ASSERT_TRUE(r.accuracy && r.periods && r.count);
      EXPECT_EQ(Texts({U(*r.accuracy), U(*r.periods), U(*r.count)}), *c.texts);
    } else {
      EXPECT_FALSE(r.accuracy || r.periods || r.count);
    }
    if (c.formulas) {
      ASSERT_TRUE(r.formulas.has_value());
      EXPECT_EQ(*r.formulas, *c.formulas);
    } else {
      EXPECT_FALSE(r.formulas.has_value());
    }
  }
}

TEST(PlanTypeTest, RestoreKeepsTheSplitPartsAsPlanTypeParts) {
  const PlanTypeRestore r = RestorePlanTypeRecord(PlanType::kDingwei, G("十位|90|3|4|#A#B"));
  EXPECT_EQ(r.parts, (std::vector<std::string>{G("十位"), "90", "3", "4", "#A#B"}));
  EXPECT_EQ(r.position_index, 1);
  // Restoring from the parts directly gives the same controls.
  const PlanTypeRestore again = RestorePlanTypeParts(PlanType::kDingwei, r.parts);
  EXPECT_EQ(again.position_index, r.position_index);
  EXPECT_EQ(again.formulas, r.formulas);
  EXPECT_EQ(again.periods, r.periods);
}

}  // namespace
}  // namespace lt
