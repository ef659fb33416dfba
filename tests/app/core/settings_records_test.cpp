// The configuration and plan-type records read and written byte for byte,
// what a record text may hold, and the formula list that never ends in a cut
// formula.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "support/text.h"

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

using test::G;
using test::U;

TEST(PlanTypeRecord, ReadsTheBoxesAndTheFormulasOfASavedRecord) {
  using Texts = std::vector<std::string>;
  const struct {
    const char* name;
    const char* record;
    std::optional<Texts> texts;  // position, target, periods, count
    Texts formulas;
  } cases[] = {
      {"initial 二星 field", "后二|90|4|5|#2D917-9A3GEC+2C#76420*02C52086*D6G0", Texts{"后二", "90", "4", "5"},
       Texts{"2D917-9A3GEC+2C", "76420*02C52086*D6G0"}},
      {"empty field keeps everything", "", std::nullopt, {}},
      {"three parts keep everything", "十位|90|3", std::nullopt, {}},
      {"three parts ending with | keep everything", "十位|90|", std::nullopt, {}},
      {"# alone adds no formula", "百十位|90|4|5|#", Texts{"百十位", "90", "4", "5"}, {}},
      {"empty pieces between # add none", "前二|90|4|5|#A##B#", Texts{"前二", "90", "4", "5"}, Texts{"A", "B"}},
      {"four parts ending with | have no formulas", "千百位|85|5|6|", Texts{"千百位", "85", "5", "6"}, {}},
      {"four parts without the trailing |", "前四|70|2|8", Texts{"前四", "70", "2", "8"}, {}},
      {"empty inner parts read as empty", "个位||3||#C2+3D97+E7", Texts{"个位", "", "3", ""}, Texts{"C2+3D97+E7"}},
      {"a sixth part is not read", "个位|1|2|3|#A|#B", Texts{"个位", "1", "2", "3"}, Texts{"A"}},
      {"an unknown position is read as it is", "万位|80|2|6|#A+B", Texts{"万位", "80", "2", "6"}, Texts{"A+B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlanTypeRecord> r = ParsePlanTypeRecord(G(c.record));
    ASSERT_EQ(r.has_value(), c.texts.has_value());
    if (!r) continue;
    EXPECT_EQ(Texts({U(r->position), U(r->target), U(r->periods), U(r->count)}), *c.texts);
    EXPECT_EQ(r->formulas, c.formulas);
  }
}

TEST(PlanTypeRecord, WritesTheBoxesAndTheWholeFormulasThatFit) {
  PlanTypeRecord record{G("后二"), "85", "2", "6", {"A+B", "C*7"}};
  EXPECT_EQ(FormatPlanTypeRecord(record, 512), G("后二|85|2|6|#A+B#C*7"));
  // Written and read again, a record comes back as it was.
  EXPECT_EQ(ParsePlanTypeRecord(FormatPlanTypeRecord(record, 512)), record);
  // Room for the head and the first formula only: the second is left out whole.
  EXPECT_EQ(FormatPlanTypeRecord(record, G("后二|85|2|6|#A+B#C*").size()), G("后二|85|2|6|#A+B"));
  // Empty boxes and no formulas still give all four separators.
  EXPECT_EQ(FormatPlanTypeRecord(PlanTypeRecord{}, 512), "||||");
  EXPECT_EQ(ParsePlanTypeRecord("||||"), PlanTypeRecord{});
}

TEST(ConfigRecord, ReadsEveryPartOfARecordOfTwoOrMore) {
  const std::optional<ConfigRecord> full =
      ParseConfigRecord(G("哈希分分彩|A*B+3|255|7|签名|好|备注一行\r\n第二行|坏|等"));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(*full, (ConfigRecord{G("哈希分分彩"), "A*B+3", 255, "7", G("签名"), G("好"), G("备注一行\r\n第二行"),
                                 G("坏"), G("等")}));
  // Two parts: every later part is the empty text, the colour 0.
  ConfigRecord two;
  two.lottery = G("腾讯分分彩");
  two.formula = "E+1";
  EXPECT_EQ(ParseConfigRecord(G("腾讯分分彩|E+1")), two);
  // Fewer than two parts restore nothing.
  EXPECT_FALSE(ParseConfigRecord("").has_value());
  EXPECT_FALSE(ParseConfigRecord(G("腾讯分分彩")).has_value());
  // The colour is the number the text starts with, cut to 32 bits.
  const struct {
    const char* text;
    std::uint32_t colour;
  } colours[] = {{"-16776961", 0xFF0000FFu}, {"255.9", 255}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"1e30", 0x7FFFFFFFu}};
  for (const auto& c : colours) {
    const std::optional<ConfigRecord> r = ParseConfigRecord(std::string("L|F|") + c.text);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->colour, c.colour) << c.text;
  }
}

TEST(ConfigRecord, WritesNinePartsWithTheColourSigned) {
  const ConfigRecord record{G("哈希分分彩"), "A*B+3", 0xFF0000FFu, "7", G("签名"), G("好"), G("备注"), G("坏"), G("等")};
  const std::string text = FormatConfigRecord(record);
  EXPECT_EQ(text, G("哈希分分彩|A*B+3|-16776961|7|签名|好|备注|坏|等"));
  EXPECT_EQ(ParseConfigRecord(text), record);
  EXPECT_EQ(FormatConfigRecord(ConfigRecord{}), "||0||||||");
}

TEST(ConfigRecord, TheLotteryIsTheFirstItemStartingWithIt) {
  const std::vector<std::string> items = {G("腾讯分分彩"), "Bitcoin 1m", "BITCOIN 5m", G("哈希分分彩")};
  EXPECT_EQ(ConfigLotteryItem(G("腾讯分分彩"), items), 0);
  EXPECT_EQ(ConfigLotteryItem(G("哈希"), items), 3);
  EXPECT_EQ(ConfigLotteryItem("bitcoin", items), 1);       // ASCII letters in any case
  EXPECT_EQ(ConfigLotteryItem("BITCOIN 5", items), 2);
  EXPECT_EQ(ConfigLotteryItem("", items), 0);              // the empty text starts every item
  EXPECT_EQ(ConfigLotteryItem(G("腾讯分分彩X"), items), -1);  // longer than every item
  EXPECT_EQ(ConfigLotteryItem(G("分分彩"), items), -1);     // not at the start
  EXPECT_EQ(ConfigLotteryItem("x", {}), -1);
}

}  // namespace
}  // namespace lt
