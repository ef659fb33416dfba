// Turns a plan formula and one draw into the plan digits.
#pragma once

#include <string>
#include <string_view>

namespace lt {

// The letters A to E (any case) stand for characters 1 to 5 of the draw code;
// the result is max(count, 0) decimal digits in ascending order.
std::string MakePlanDigits(std::string_view formula, std::string_view draw_code, int count);

}  // namespace lt
