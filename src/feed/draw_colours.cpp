/*
 * Picks the history background colours of one draw from characters of its code. The code colour
 * depends on how many of characters 3 to 5 match when compared as texts. The time colour depends
 * on whether character 5, read as a number, is odd.
 */
#include "feed/draw_colours.h"

#include "base/conversions.h"

namespace lt {
namespace {

// Character `position` (1-based) of the code, or the empty text past its end.
std::string_view CodeCharacter(std::string_view code, std::size_t position) {
  return position <= code.size() ? code.substr(position - 1, 1) : std::string_view{};
}

}  // namespace

LastThreeClass ClassifyLastThree(std::string_view code) {
  const std::string_view a = CodeCharacter(code, 3);
  const std::string_view b = CodeCharacter(code, 4);
  const std::string_view c = CodeCharacter(code, 5);
  // Example: code "12335" gives "3", "3", "5", which is two equal; a code of two characters gives
  // three empty texts, which is all equal.
  if (a == b && b == c) return LastThreeClass::kAllEqual;
  if (a == b || a == c || b == c) return LastThreeClass::kTwoEqual;
  return LastThreeClass::kAllDifferent;
}

std::uint32_t DrawCodeColour(std::string_view code) {
  switch (ClassifyLastThree(code)) {
    case LastThreeClass::kAllDifferent:
      return 0xB9FFA2;  // light green
    case LastThreeClass::kTwoEqual:
      return 0x00FFFF;  // yellow
    case LastThreeClass::kAllEqual:
      break;
  }
  return 0x0000FF;  // red
}

std::uint32_t DrawTimeColour(std::string_view code) {
  // Example: code "12347" reads 7, which is odd and gives 0xFF8080; code "12348" gives 0x80A080.
  const int last = TruncateToInteger(TextToNumber(CodeCharacter(code, 5)));
  return (last & 1) == 1 ? 0xFF8080 : 0x80A080;
}

}  // namespace lt
