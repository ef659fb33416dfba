// The memo of a formula's values: when it serves, what an entry holds and
// when it stops holding.
#include "plan/plan_value_memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lt {

class PlanValueMemoTestPeer {
 public:
  static void SetStamp(PlanValueMemo& memo, std::uint32_t stamp) { memo.stamp_ = stamp; }
};

namespace {

constexpr unsigned kAB = 0b00011;

void WarmUp(PlanValueMemo& memo) {
  for (std::uint32_t i = 0; i < PlanValueMemo::kWarmUp; ++i) {
    ASSERT_EQ(memo.Find(kAB, "12345", 4), nullptr) << "evaluation " << i;
  }
}

void FillWith(PlanValueMemo& memo, PlanValueMemo::Entry* entry, const std::string& bytes) {
  ASSERT_NE(entry, nullptr);
  memo.Fill(*entry, bytes.data(), bytes.size());
}

std::string BytesOf(const PlanValueMemo::Entry& entry) { return std::string(entry.bytes.data(), entry.size); }

TEST(PlanValueMemoTest, ServesAfterTheWarmUpForFewLettersAndSmallCounts) {
  struct Case {
    unsigned used;
    int count;
    bool served;
  };
  const Case cases[] = {
      {0b00000, 4, true},  {0b00001, 4, true},  {0b10000, 1, true},   {0b01111, 11, true}, {0b10111, 4, true},
      {0b11111, 4, false}, {0b00011, 0, false}, {0b00011, -2, false}, {0b00011, 12, false}, {0b00011, 1000, false},
  };
  for (const Case& c : cases) {
    PlanValueMemo memo;
    WarmUp(memo);
    EXPECT_EQ(memo.Find(c.used, "98765", c.count) != nullptr, c.served) << "letters " << c.used << " count " << c.count;
  }
}

TEST(PlanValueMemoTest, AnEntryBelongsToTheDigitsOfTheUsedLettersOnly) {
  PlanValueMemo memo;
  WarmUp(memo);
  // A and E used: the digits of B, C and D do not matter.
  constexpr unsigned kAE = 0b10001;
  PlanValueMemo::Entry* entry = memo.Find(kAE, "12345", 4);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(memo.Filled(*entry));
  FillWith(memo, entry, "7-1");
  PlanValueMemo::Entry* same = memo.Find(kAE, "19995", 4);
  ASSERT_EQ(same, entry);
  EXPECT_TRUE(memo.Filled(*same));
  EXPECT_EQ(BytesOf(*same), "7-1");
  // Other digits of a used letter, or the same digits in other letters: another entry.
  for (const char* other : {"12346", "52341", "22345"}) {
    PlanValueMemo::Entry* e = memo.Find(kAE, other, 4);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e, entry) << other;
    EXPECT_FALSE(memo.Filled(*e)) << other;
  }
}

TEST(PlanValueMemoTest, ANewFormulaOrCountForgetsWhatWasFilled) {
  PlanValueMemo memo;
  WarmUp(memo);
  FillWith(memo, memo.Find(kAB, "12345", 4), "1234");
  // Another count: the part of the value it keeps differs.
  PlanValueMemo::Entry* entry = memo.Find(kAB, "12345", 5);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(memo.Filled(*entry));
  FillWith(memo, entry, "12345");
  // Another formula: a new warm-up, then nothing filled.
  memo.Forget();
  WarmUp(memo);
  entry = memo.Find(kAB, "12345", 5);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(memo.Filled(*entry));
  // More letters than the formula before: the table grows, empty.
  PlanValueMemo::Entry* wider = memo.Find(0b01111, "99999", 5);
  ASSERT_NE(wider, nullptr);
  EXPECT_FALSE(memo.Filled(*wider));
}

TEST(PlanValueMemoTest, AWrappedStampNeverRevivesAnOldEntry) {
  PlanValueMemo memo;
  WarmUp(memo);
  // Filled under the stamp a wrap starts again from: 2^32 formulas ago.
  PlanValueMemo::Entry* old = memo.Find(kAB, "12345", 4);
  PlanValueMemoTestPeer::SetStamp(memo, 1);
  FillWith(memo, old, "1234");
  PlanValueMemo::Entry* last = memo.Find(kAB, "67890", 4);
  PlanValueMemoTestPeer::SetStamp(memo, 0xFFFFFFFFu);
  FillWith(memo, last, "6789");
  memo.Forget();  // the stamp wraps to the first one again
  WarmUp(memo);
  EXPECT_FALSE(memo.Filled(*memo.Find(kAB, "12345", 4)));
  EXPECT_FALSE(memo.Filled(*memo.Find(kAB, "67890", 4)));
}

}  // namespace
}  // namespace lt
