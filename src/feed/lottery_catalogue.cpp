/*
 * Builds the lottery table once from fixed UTF-8 rows turned into GBK, and answers name lookups,
 * the pick list and draw intervals from it. Catalogue() converts the rows into a lazily built
 * static vector that LookupLotteryCode, LotteryCatalogue and LotteryListItems all read, and
 * LotteryListItems walks kRows and that vector side by side by index.
 */
#include "feed/lottery_catalogue.h"

#include <array>

#include "base/gbk.h"

namespace lt {
namespace {

struct CatalogueRow {
  std::u8string_view name;
  std::string_view code;
  bool offered_in_list;
};

// Row order is the catalogue order, and LotteryListItems reads offered_in_list by position against
// Catalogue()'s vector, so both must keep the same indices.
constexpr std::array<CatalogueRow, 11> kRows{{
    {u8"币安比特币分分彩", "BABTCFFC", true},
    {u8"币安比特币五分彩", "BABTC5FC", true},
    {u8"币安以太币分分彩", "BAETFFC", true},
    {u8"币安以太币五分彩", "BAET5FC", true},
    {u8"哈希分分彩", "HASHFFC", true},
    {u8"哈希三分彩", "HASH3FC", true},
    {u8"哈希五分彩", "HASH5FC", true},
    {u8"欧易比特币分分彩", "OEBTCFFC", true},
    {u8"欧易比特币五分彩", "OEBTC5FC", true},
    {u8"欧易以太币分分彩", "OEETFFC", false},
    {u8"欧易以太币五分彩", "OEET5FC", true},
}};

// Function-local statics are initialised once even under concurrent first calls, so the GBK
// conversion runs a single time.
const std::vector<LotteryKind>& Catalogue() {
  static const std::vector<LotteryKind> catalogue = [] {
    std::vector<LotteryKind> rows;
    rows.reserve(kRows.size());
    for (const CatalogueRow& row : kRows) rows.push_back({Gbk(row.name), std::string(row.code)});
    return rows;
  }();
  return catalogue;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::span<const LotteryKind> LotteryCatalogue() { return Catalogue(); }

std::string LookupLotteryCode(std::string_view display_name) {
  for (const LotteryKind& kind : Catalogue()) {
    if (kind.display_name == display_name) return kind.code;
  }
  return {};
}

const std::vector<std::string>& LotteryListItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> list;
    const std::vector<LotteryKind>& catalogue = Catalogue();
    for (std::size_t i = 0; i < kRows.size(); ++i) {
      if (kRows[i].offered_in_list) list.push_back(catalogue[i].display_name);
    }
    return list;
  }();
  return items;
}

const std::string& InitialLotteryName() { return Gbk(u8"币安比特币分分彩"); }

// The endings are tested in this order on the GBK text: a name ending in 五分彩 gives 5, a name with
// none of the three endings gives 0.
int DrawIntervalMinutes(std::string_view display_name) {
  if (EndsWith(display_name, Gbk(u8"分分彩"))) return 1;
  if (EndsWith(display_name, Gbk(u8"三分彩"))) return 3;
  if (EndsWith(display_name, Gbk(u8"五分彩"))) return 5;
  return 0;
}

}  // namespace lt
