// The guard against spreadsheet formulas in exported and copied cells: a cell
// that a spreadsheet program would take for a formula (it begins with "=",
// "+", "-", "@", a tab or a carriage return) is written with a leading
// apostrophe, which spreadsheets show as plain text. The import reads the
// apostrophe back off, so an exported history imports back unchanged.
//
// So that the round trip is exact for every cell, leading apostrophes already
// in front of such a character count too: a cell is guarded when, after its
// leading apostrophes, it begins with one of those characters, and guarding
// adds one apostrophe; unguarding removes one from such a cell. A cell of any
// other form is left alone both ways.
#pragma once

#include <string>
#include <string_view>

namespace lt {

// Whether the cell needs the guard (works on UTF-8 and GBK bytes alike: the
// characters involved are ASCII).
bool NeedsSpreadsheetGuard(std::string_view cell);

// The cell as written: with one more leading apostrophe when it needs it.
std::string GuardSpreadsheetCell(std::string_view cell);

// The cell as read back: one leading apostrophe less when the rest needs the
// guard; as it is otherwise.
std::string_view UnguardSpreadsheetCell(std::string_view cell);

}  // namespace lt
