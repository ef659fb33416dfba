/*
 * A table of the five plan types, in enum order, gives each its caption, its settings field and
 * its positions, each position listing the 1-based draw characters it selects. Captions and
 * position names are kept in UTF-8 and passed through Gbk() whenever they are returned or
 * compared. SelectPositions turns a GBK position name into a PositionSpec, and PlanCovers tests a
 * plan's digits against those characters of a draw code. A type beyond the table falls back to the
 * first row.
 */
#include "plan/plan_type.h"

#include <utility>

#include "base/conversions.h"
#include "base/gbk.h"

namespace lt {
namespace {

struct PositionRow {
  std::u8string_view name;
  std::initializer_list<std::uint8_t> chars;
};

struct TypeRow {
  std::u8string_view caption;
  int field;
  std::initializer_list<PositionRow> positions;
};

// The plan types in enum order. Characters are counted from the left of the
// draw code: 1 万位, 2 千位, 3 百位, 4 十位, 5 个位.
const TypeRow kTypes[] = {
    {u8"定位", 1, {{u8"个位", {5}}, {u8"十位", {4}}, {u8"百位", {3}}, {u8"千位", {2}}, {u8"万位", {1}}}},
    {u8"二码", 2, {{u8"后二", {5, 4}}, {u8"百十位", {4, 3}}, {u8"千百位", {3, 2}}, {u8"前二", {2, 1}}}},
    {u8"三码", 3, {{u8"后三", {5, 4, 3}}, {u8"中三", {4, 3, 2}}, {u8"前三", {3, 2, 1}}}},
    {u8"四码", 4, {{u8"后四", {5, 4, 3, 2}}, {u8"前四", {4, 3, 2, 1}}}},
    {u8"五码", 5, {{u8"五星", {5, 4, 3, 2, 1}}}},
};

const TypeRow& Row(PlanType type) {
  auto index = static_cast<std::size_t>(type);
  if (index >= std::size(kTypes)) index = 0;
  return kTypes[index];
}

// The spec keeps the row's order; for example 后二 gives chars {5, 4} and count 2.
PositionSpec MakeSpec(std::initializer_list<std::uint8_t> chars) {
  PositionSpec selected;
  for (std::uint8_t c : chars) selected.chars[selected.count++] = c;
  return selected;
}

}  // namespace

const std::string& PlanTypeCaption(PlanType type) { return Gbk(Row(type).caption); }

bool PlanTypeFromCaption(std::string_view caption, PlanType* type) {
  for (std::size_t i = 0; i < std::size(kTypes); ++i) {
    if (Gbk(kTypes[i].caption) == caption) {
      if (type != nullptr) *type = static_cast<PlanType>(i);
      return true;
    }
  }
  return false;
}

int PlanTypeSettingsField(PlanType type) { return Row(type).field; }

const std::vector<std::string>& PlanTypePositions(PlanType type) {
  // Built once; the GBK texts are cached by Gbk() as well.
  static const std::vector<std::vector<std::string>> lists = [] {
    std::vector<std::vector<std::string>> all;
    for (const TypeRow& row : kTypes) {
      std::vector<std::string> names;
      for (const PositionRow& position : row.positions) names.push_back(Gbk(position.name));
      all.push_back(std::move(names));
    }
    return all;
  }();
  auto index = static_cast<std::size_t>(type);
  // A type beyond the table reads the first list, as Row() does.
  return lists[index < lists.size() ? index : 0];
}

PositionSpec SelectPositions(PlanType type, std::string_view position) {
  const TypeRow& row = Row(type);
  // 五码 has a single position, so any text selects all five characters.
  if (type == PlanType::kWuma) return MakeSpec(row.positions.begin()->chars);
  const std::vector<std::string>& names = PlanTypePositions(type);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The names were built from the same rows in the same order, so index i of the names is entry
    // i of the row's positions.
    if (names[i] == position) return MakeSpec(row.positions.begin()[i].chars);
  }
  return PositionSpec{};
}

bool PlanCovers(std::string_view plan_digits, std::string_view draw_code, const PositionSpec& selected) {
  if (selected.count == 0) return false;
  for (std::uint8_t k = 0; k < selected.count && k < selected.chars.size(); ++k) {
    std::size_t at = selected.chars[k];
    if (at < 1 || at > draw_code.size()) return false;
    // For example, plan "0123" against draw "45678" at 后二 reads characters 5 and 4, '8' and '7';
    // neither is a plan digit, so false.
    if (plan_digits.find(draw_code[at - 1]) == std::string_view::npos) return false;
  }
  return true;
}

int PlanTypePositionIndex(PlanType type, std::string_view position) {
  const std::vector<std::string>& positions = PlanTypePositions(type);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] == position) return static_cast<int>(i);
  }
  // An unknown name gives the first item, not an error.
  return 0;
}

}  // namespace lt
