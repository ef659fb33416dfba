// The lottery catalogue, the grid's colour rules and the live indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gbk.h"
#include "feed/draw_colours.h"
#include "feed/draw_service.h"
#include "feed/live_monitor.h"
#include "feed/lottery_catalogue.h"

namespace lt {
namespace {

// One expected catalogue row: display name in UTF-8, lottery code, and draw interval in minutes.
struct CatalogueRow {
  const char8_t* name;
  const char* code;
  int interval;
};

const CatalogueRow kExpectedRows[] = {
    {u8"币安比特币分分彩", "BABTCFFC", 1}, {u8"币安比特币五分彩", "BABTC5FC", 5},
    {u8"币安以太币分分彩", "BAETFFC", 1},  {u8"币安以太币五分彩", "BAET5FC", 5},
    {u8"哈希分分彩", "HASHFFC", 1},        {u8"哈希三分彩", "HASH3FC", 3},
    {u8"哈希五分彩", "HASH5FC", 5},        {u8"欧易比特币分分彩", "OEBTCFFC", 1},
    {u8"欧易比特币五分彩", "OEBTC5FC", 5}, {u8"欧易以太币分分彩", "OEETFFC", 1},
    {u8"欧易以太币五分彩", "OEET5FC", 5},
};

// Besides name and code, the interval is checked through DrawIntervalMinutes applied to the
// display name, so each interval has to follow from the name the catalogue holds.
TEST(LotteryCatalogue, HoldsTheElevenRowsInOrder) {
  const auto catalogue = LotteryCatalogue();
  ASSERT_EQ(catalogue.size(), std::size(kExpectedRows));
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(catalogue[i].display_name, Gbk(kExpectedRows[i].name));
    EXPECT_EQ(catalogue[i].code, kExpectedRows[i].code);
    EXPECT_EQ(DrawIntervalMinutes(catalogue[i].display_name), kExpectedRows[i].interval);
  }
}

TEST(LookupLotteryCode, FindsEveryRowByItsExactName) {
  for (const CatalogueRow& row : kExpectedRows) {
    EXPECT_EQ(LookupLotteryCode(Gbk(row.name)), row.code) << row.code;
  }
}

// Lookup must match the whole name byte for byte: the last entry only adds one NUL byte, which
// std::string keeps as part of its text, and that alone must make the lookup fail.
TEST(LookupLotteryCode, GivesEmptyCodeForNamesNotInTheCatalogue) {
  const std::vector<std::string> names = {
      "",
      "HASHFFC",                             // a code is not a name
      Gbk(u8"哈希分分彩") + " ",              // exact comparison: no trimming
      " " + Gbk(u8"哈希分分彩"),
      Gbk(u8"哈希分分"),                      // a prefix is not enough
      Gbk(u8"哈希六分彩"),
      std::string(Gbk(u8"哈希分分彩")).append(1, '\0'),
  };
  for (const std::string& name : names) EXPECT_EQ(LookupLotteryCode(name), "") << name;
}

// The expected list is every catalogue row except the one coded OEETFFC, so the remaining ten must
// appear in catalogue order.
TEST(LotteryListItems, OffersTenRowsInListOrder) {
  const std::vector<std::string>& items = LotteryListItems();
  std::vector<std::string> expected;
  for (const CatalogueRow& row : kExpectedRows) {
    if (std::string(row.code) != "OEETFFC") expected.push_back(Gbk(row.name));
  }
  EXPECT_EQ(items, expected);
  ASSERT_EQ(items.size(), 10u);
  // The row the list does not offer can still be looked up.
  EXPECT_EQ(LookupLotteryCode(Gbk(u8"欧易以太币分分彩")), "OEETFFC");
}

TEST(LotteryCatalogue, InitialLotteryIsTheFirstRow) {
  EXPECT_EQ(InitialLotteryName(), LotteryCatalogue()[0].display_name);
}

// One case for the colour rules: the draw code, its expected class, and the two expected colours
// as 24-bit numbers.
struct ColourCase {
  const char* code;
  LastThreeClass last_three;
  std::uint32_t code_colour;
  std::uint32_t time_colour;
};

// The class decides the code colour: all equal gives 0x0000FF, two equal 0x00FFFF, all different
// 0xB9FFA2; the time colour is 0xFF8080 for an odd fifth character and 0x80A080 otherwise. For
// 12343 the characters 3 to 5 are 3, 4, 3, so two are equal, and the odd 3 at the end gives
// 0xFF8080; for an empty code all three compare as empty and so as equal.
TEST(DrawColours, FollowTheLastThreeDigitsAndTheLastDigitsParity) {
  const ColourCase cases[] = {
      {"12333", LastThreeClass::kAllEqual, 0x0000FF, 0xFF8080},
      {"12334", LastThreeClass::kTwoEqual, 0x00FFFF, 0x80A080},
      {"12343", LastThreeClass::kTwoEqual, 0x00FFFF, 0xFF8080},
      {"12433", LastThreeClass::kTwoEqual, 0x00FFFF, 0xFF8080},
      {"12345", LastThreeClass::kAllDifferent, 0xB9FFA2, 0xFF8080},
      {"99340", LastThreeClass::kAllDifferent, 0xB9FFA2, 0x80A080},
      {"00001", LastThreeClass::kTwoEqual, 0x00FFFF, 0xFF8080},
      {"77778", LastThreeClass::kTwoEqual, 0x00FFFF, 0x80A080},
      {"55559", LastThreeClass::kTwoEqual, 0x00FFFF, 0xFF8080},
      // Missing characters compare as empty texts; a missing last digit is even.
      {"", LastThreeClass::kAllEqual, 0x0000FF, 0x80A080},
      {"12", LastThreeClass::kAllEqual, 0x0000FF, 0x80A080},
      {"123", LastThreeClass::kTwoEqual, 0x00FFFF, 0x80A080},
      {"1234", LastThreeClass::kAllDifferent, 0xB9FFA2, 0x80A080},
      // Only characters 3 to 5 count for the class, only the 5th for parity.
      {"333468", LastThreeClass::kAllDifferent, 0xB9FFA2, 0x80A080},
      {"1a2b3", LastThreeClass::kAllDifferent, 0xB9FFA2, 0xFF8080},
      {"11x x", LastThreeClass::kTwoEqual, 0x00FFFF, 0x80A080},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ClassifyLastThree(c.code), c.last_three);
    EXPECT_EQ(DrawCodeColour(c.code), c.code_colour);
    EXPECT_EQ(DrawTimeColour(c.code), c.time_colour);
  }
}

// Odd seconds show the full-width plus form, even seconds the multiplication form; the raw byte
// checks pin both texts to their GBK bytes, and before any second is shown the text is three
// dashes.
TEST(LiveIndicator, FollowsTheParityOfTheClockSecond) {
  const std::string& plus = Gbk(u8"<＋>");
  const std::string& times = Gbk(u8">×<");
  EXPECT_EQ(plus, "<\xA3\xAB>");
  EXPECT_EQ(times, ">\xA1\xC1<");
  for (int second = 0; second < 60; ++second) {
    EXPECT_EQ(LiveIndicatorText(second), second % 2 == 1 ? plus : times) << second;
  }
  EXPECT_EQ(InitialLiveIndicatorText(), "---");
}

// Tick reports true on ticks 3, 6 and 9; after ten ticks count() is 1, so the counter starts again
// from zero each time it asks for a fetch.
TEST(TickCounter, AsksForAFetchOnEveryThirdTick) {
  TickCounter ticks;
  std::vector<int> due;
  for (int tick = 1; tick <= 10; ++tick) {
    if (ticks.Tick()) due.push_back(tick);
  }
  EXPECT_EQ(due, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(ticks.count(), 1);
}

// The URL is the base, then /api?lottery= and the code unchanged, even when the code is empty.
TEST(DrawService, RequestUrlIsTheBaseFollowedByTheApiPathAndTheCode) {
  EXPECT_EQ(DrawRequestUrl("https://draws.example:8443", "HASHFFC"),
            "https://draws.example:8443/api?lottery=HASHFFC");
  EXPECT_EQ(DrawRequestUrl("http://127.0.0.1:18080", ""), "http://127.0.0.1:18080/api?lottery=");
  // The build's address is a scheme and host without a trailing "/".
  const std::string_view base = DrawServiceBaseUrl();
  EXPECT_TRUE(base.starts_with("http://") || base.starts_with("https://")) << base;
  EXPECT_FALSE(base.ends_with("/")) << base;
}

}  // namespace
}  // namespace lt
