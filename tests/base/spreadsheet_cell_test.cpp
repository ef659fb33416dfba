// The spreadsheet formula guard: which cells get the apostrophe, and that
// reading it back off gives every cell back unchanged.
#include "base/spreadsheet_cell.h"

#include <gtest/gtest.h>

#include <string>

namespace lt {
namespace {

struct GuardCase {
  const char* cell;
  const char* written;
};

TEST(SpreadsheetCell, GuardsFormulaCellsAndReadsThemBackUnchanged) {
  const GuardCase cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"@SUM(1+1)", "'@SUM(1+1)"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"\tx", "'\tx"},
      {"\rx", "'\rx"},
      {"=", "'="},
      // Apostrophes already before a formula character: one more, so that
      // reading one back off gives the cell as it was.
      {"'=1+1", "''=1+1"},
      {"''-5", "'''-5"},
      // Not formulas: as they are, both ways.
      {"20180407-0120", "20180407-0120"},
      {"12345", "12345"},
      {"2018-04-07 12:56:00", "2018-04-07 12:56:00"},
      {"a=b", "a=b"},
      {"'abc", "'abc"},
      {"'", "'"},
      {"", ""},
  };
  for (const GuardCase& c : cases) {
    EXPECT_EQ(GuardSpreadsheetCell(c.cell), c.written) << c.cell;
    EXPECT_EQ(UnguardSpreadsheetCell(c.written), c.cell) << c.written;
  }
  // A cell that only looks guarded loses its apostrophe: that is the cell
  // the guard writes for "=x".
  EXPECT_EQ(UnguardSpreadsheetCell("'=x"), "=x");
}

}  // namespace
}  // namespace lt
