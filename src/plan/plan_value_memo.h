// What a long walk of one formula remembers of its values: the value of a
// compiled formula depends on the digits of the letters it uses alone, so a
// walk over thousands of draws meets the same few hundred values again and
// again. For each assignment of those digits the memo keeps the part of the
// plan the value decides (its first distinct bytes), and the next draw with
// the same digits skips the evaluation.
//
// It serves only where it pays: after a formula's first kWarmUp evaluations
// (a short walk never fills it), for formulas of at most kMaxLetters letters
// (10^4 assignments) and counts of at most kMaxBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lt {

class PlanValueMemo {
 public:
  static constexpr std::uint32_t kWarmUp = 64;
  static constexpr int kMaxLetters = 4;
  static constexpr std::size_t kMaxBytes = 11;

  // The distinct bytes of the value, in order of first occurrence, at most
  // the count's many (the value's part of the plan).
  struct Entry {
    std::uint32_t stamp = 0;  // the memo's stamp when it was filled; 0: never
    std::uint8_t size = 0;
    std::array<char, kMaxBytes> bytes{};
  };

  // Another formula: nothing remembered holds any more.
  void Forget() {
    NewStamp();
    evaluations_ = 0;
  }

  // The entry for one evaluation of a formula using the letters in `used`
  // (bit i: letter i) with digits[i] for letter i, for a plan of `count`
  // digits, or null when the memo does not serve it. Filled(entry) tells
  // whether it holds the value's part; otherwise the caller evaluates and
  // Fill()s it.
  Entry* Find(unsigned used, const char* digits, int count) {
    if (count <= 0 || static_cast<std::size_t>(count) > kMaxBytes) return nullptr;
    if (evaluations_ < kWarmUp) {
      ++evaluations_;
      return nullptr;
    }
    std::size_t index = 0;
    std::size_t size = 1;
    int letters = 0;
    for (unsigned i = 0; i < 5; ++i) {
      if ((used & (1u << i)) == 0) continue;
      if (++letters > kMaxLetters) return nullptr;
      index = index * 10 + static_cast<std::size_t>(digits[i] - '0');
      size *= 10;
    }
    // The entries of another count hold another part of the value.
    if (count != count_) {
      NewStamp();
      count_ = count;
    }
    if (entries_.size() < size) entries_.resize(size);
    return &entries_[index];
  }

  bool Filled(const Entry& entry) const { return entry.stamp == stamp_; }
  void Fill(Entry& entry, const char* bytes, std::size_t size) {
    entry.stamp = stamp_;
    entry.size = static_cast<std::uint8_t>(size);
    for (std::size_t i = 0; i < size; ++i) entry.bytes[i] = bytes[i];
  }

 private:
  // Sets the stamp, to test what happens when it wraps.
  friend class PlanValueMemoTestPeer;

  void NewStamp() {
    if (++stamp_ == 0) {
      // After 2^32 stamps an old entry could look current: all are cleared.
      for (Entry& entry : entries_) entry.stamp = 0;
      stamp_ = 1;
    }
  }

  std::vector<Entry> entries_;
  std::uint32_t stamp_ = 1;
  std::uint32_t evaluations_ = 0;
  int count_ = 0;
};

}  // namespace lt
