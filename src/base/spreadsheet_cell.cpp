/*
 * Decides from the first byte after any leading apostrophes whether a spreadsheet would take a
 * cell for a formula, and adds or removes exactly one apostrophe on that basis, so that guarding
 * and then unguarding returns the cell unchanged.
 */
#include "base/spreadsheet_cell.h"

namespace lt {
namespace {

bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

}  // namespace

bool NeedsSpreadsheetGuard(std::string_view cell) {
  const std::size_t first = cell.find_first_not_of('\'');
  // An empty cell, or one made only of apostrophes, has no such byte and needs no guard.
  return first != std::string_view::npos && StartsFormula(cell[first]);
}

std::string GuardSpreadsheetCell(std::string_view cell) {
  if (!NeedsSpreadsheetGuard(cell)) return std::string(cell);
  std::string guarded;
  guarded.reserve(cell.size() + 1);
  guarded += '\'';
  guarded += cell;
  return guarded;
}

std::string_view UnguardSpreadsheetCell(std::string_view cell) {
  if (cell.starts_with('\'') && NeedsSpreadsheetGuard(cell)) cell.remove_prefix(1);
  return cell;
}

}  // namespace lt
