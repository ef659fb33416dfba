// Background colours of a draw's code and time in the history, as Windows
// colour values 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string_view>

namespace lt {

enum class LastThreeClass { kAllDifferent, kTwoEqual, kAllEqual };

// Characters 3, 4 and 5 of the draw code compared as texts (a missing
// character compares as the empty text).
LastThreeClass ClassifyLastThree(std::string_view code);
// Colour of column 2 (the draw code): light green, yellow or red.
std::uint32_t DrawCodeColour(std::string_view code);
// Colour of column 3 (the draw time), by the parity of the code's 5th character.
std::uint32_t DrawTimeColour(std::string_view code);

}  // namespace lt
