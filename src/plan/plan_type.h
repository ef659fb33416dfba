// The five plan types, their positions and the draw characters each selects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

enum class PlanType : std::uint8_t { kDingwei = 0, kErma, kSanma, kSima, kWuma };

// Which characters (1-based, 1 = 万位 ... 5 = 个位) of a draw code a position
// selects, in the order the table lists them.
struct PositionSpec {
  std::array<std::uint8_t, 5> chars{};
  std::uint8_t count = 0;

  friend bool operator==(const PositionSpec&, const PositionSpec&) = default;
};

// The radio caption of a type in GBK ("定位", "二码", ...).
const std::string& PlanTypeCaption(PlanType type);
// The type whose radio caption (GBK) is `caption`; false when none matches.
bool PlanTypeFromCaption(std::string_view caption, PlanType* type);
// Settings field 1 to 5 of bz.ini that holds the type's PlanTypeRecord.
int PlanTypeSettingsField(PlanType type);
// Position items in list order, GBK.
const std::vector<std::string>& PlanTypePositions(PlanType type);
// The characters a position (GBK text, compared exactly) selects. An unknown
// position selects nothing, except for 五码, which selects all five whatever
// the position text.
PositionSpec SelectPositions(PlanType type, std::string_view position);
// True when every selected character of the draw occurs among the plan digits.
// A selected character the draw code does not have (a code shorter than five
// characters) is never covered, and a position that selects nothing (an unknown
// position) covers no draw.
bool PlanCovers(std::string_view plan_digits, std::string_view draw_code, const PositionSpec& selected);

// What the plan-type controls receive from a saved PlanTypeRecord
// ("position|accuracy|periods|count|#formula#formula..."). The window fills the
// position list with PlanTypePositions(type) first, then applies this.
struct PlanTypeRestore {
  // The record split at "|": the new program-wide PlanTypeParts.
  std::vector<std::string> parts;
  // Item of the position list to select (0 when the saved name is unknown or
  // the record has three parts or fewer).
  int position_index = 0;
  // Texts for the target accuracy, periods and count edit boxes; empty
  // optionals mean "keep what the boxes show" (three parts or fewer).
  std::optional<std::string> accuracy;
  std::optional<std::string> periods;
  std::optional<std::string> count;
  // Rows of the search result list: column 0 the formula, column 1 empty,
  // column 2 `formula_position`. An empty optional keeps the list as it is; an
  // empty vector clears it.
  std::optional<std::vector<std::string>> formulas;
  // The position text put into column 2 of every restored row: the text of
  // the selected position item.
  std::string formula_position;
};

// Restores from already split parts (PlanTypeParts).
PlanTypeRestore RestorePlanTypeParts(PlanType type, std::vector<std::string> parts);
// Splits a stored PlanTypeRecord text at "|" and restores from its parts.
PlanTypeRestore RestorePlanTypeRecord(PlanType type, std::string_view record);

}  // namespace lt
