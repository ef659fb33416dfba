// The fixed catalogue of lotteries the feed can follow, and the list of
// lotteries the user picks from. Display names are GBK texts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

struct LotteryKind {
  std::string display_name;  // GBK, e.g. "币安比特币分分彩"; the key a lottery is chosen by
  std::string code;          // upper-case ASCII code sent to the draw data service
};

// The eleven catalogue rows in their fixed order.
std::span<const LotteryKind> LotteryCatalogue();

// The code of the catalogue row whose display name equals `display_name`
// (exact, case-sensitive; all eleven rows take part); empty when none does.
std::string LookupLotteryCode(std::string_view display_name);

// The ten lotteries the user picks from, in list order: every catalogue row
// except "欧易以太币分分彩".
const std::vector<std::string>& LotteryListItems();

// The lottery's name before the first choice.
const std::string& InitialLotteryName();

// Minutes between two draws as the display name says (分分彩 1, 三分彩 3,
// 五分彩 5); 0 for a name with none of these endings.
int DrawIntervalMinutes(std::string_view display_name);

}  // namespace lt
