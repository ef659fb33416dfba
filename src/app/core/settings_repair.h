// Completing a record of the settings file that was cut short: what a
// damaged "bz.ini" keeps of its fields and what it takes from the initial
// image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// One field of a record as the file's field table describes it.
struct SettingsFieldSlot {
  std::int32_t type = 0;
  std::int32_t offset = 0;
  std::int32_t width = 0;
};

// The text a field keeps of the `present` bytes it still holds when the rest
// was cut off: a text that ends (a NUL is present) is whole and kept;
// otherwise the cut last part goes, back to the last "|" or "#" that stands
// between characters (GBK double-byte characters are never split), which
// goes with it. Nothing is kept without such a separator.
std::string KeptFieldText(std::string_view present);

// A whole record of `record_length` bytes made of the first `present` bytes
// of a record (shorter than the record): the record prefix is 1 where it
// was cut; each text field keeps what KeptFieldText keeps when it was cut,
// its bytes when it was whole, and takes `initial_texts[i]` (cut to its
// width; empty beyond the list) when none of its bytes are present; every
// other byte not present is NUL.
std::string CompletedRecord(std::string_view present, std::int32_t record_length,
                            const std::vector<SettingsFieldSlot>& fields,
                            const std::vector<std::string>& initial_texts);

}  // namespace lt
