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

// The name of a type in GBK ("定位", "二码", ...).
const std::string& PlanTypeCaption(PlanType type);
// The type whose name (GBK) is `caption`; false when none matches.
bool PlanTypeFromCaption(std::string_view caption, PlanType* type);
// Settings field 1 to 5 of bz.ini that holds the type's record.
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

// Plan digits as a set, bit d standing for the digit d: what PlanCovers asks
// of a plan, taken once for a plan that is tested against several draws.
// Bytes that are not digits (plan digits never hold any) are left out.
inline std::uint16_t PlanDigitSet(std::string_view plan_digits) {
  std::uint16_t set = 0;
  for (const char c : plan_digits) {
    if (c >= '0' && c <= '9') set = static_cast<std::uint16_t>(set | (1u << (c - '0')));
  }
  return set;
}

// PlanCovers(plan_digits, draw_code, selected) for a plan of digits given as
// PlanDigitSet(plan_digits).
inline bool PlanSetCovers(std::uint16_t plan_set, std::string_view draw_code, const PositionSpec& selected) {
  if (selected.count == 0) return false;
  for (std::uint8_t k = 0; k < selected.count && k < selected.chars.size(); ++k) {
    const std::size_t at = selected.chars[k];
    if (at < 1 || at > draw_code.size()) return false;
    const char c = draw_code[at - 1];
    if (c < '0' || c > '9' || (plan_set & (1u << (c - '0'))) == 0) return false;
  }
  return true;
}

// The item of the type's position list that is `position` (compared
// exactly); 0, the first item, when none is.
int PlanTypePositionIndex(PlanType type, std::string_view position);

}  // namespace lt
