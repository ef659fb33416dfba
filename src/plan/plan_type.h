// The five plan types, their positions and the draw characters each selects.
#pragma once

#include <array>
#include <cstdint>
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
bool PlanCovers(std::string_view plan_digits, std::string_view draw_code, const PositionSpec& spec);

}  // namespace lt
