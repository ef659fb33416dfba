#include "search/random_source.h"

#include <chrono>
#include <ctime>

namespace lt {

namespace {

constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15ULL;

// The 128-bit product of the multiply-shift below; a compiler extension, so
// marked as one for -Wpedantic.
__extension__ typedef unsigned __int128 Uint128;

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

ClockRandomSource::ClockRandomSource(TickFunction tick) : tick_(tick) { Reseed(); }

std::uint64_t ClockRandomSource::CoarseTick() {
#if defined(CLOCK_MONOTONIC_COARSE)
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0) {
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
  }
#endif
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void ClockRandomSource::Reseed() {
  if (reseeds_left_ == 0) {
    tick_value_ = tick_();
    reseeds_left_ = kReseedsPerClockRead;
  }
  --reseeds_left_;
  // The tick never decreases and the counter always grows, so the sum
  // strictly increases from one re-seed to the next.
  seed_ = tick_value_ + ++counter_;
  state_ = seed_ * kGamma;
}

int ClockRandomSource::Uniform(int low, int high) {
  if (high <= low) return low;
  state_ += kGamma;
  const std::uint64_t bits = Mix(state_);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  // Multiply-shift: maps the 64 random bits onto [0, span) with a bias below
  // span / 2^64.
  const auto scaled = static_cast<Uint128>(bits) * span;
  return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(scaled >> 64));
}

}  // namespace lt
