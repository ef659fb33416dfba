#include "search/random_source.h"

#include <chrono>
#include <ctime>

namespace lt {

namespace {

constexpr std::uint64_t kGamma = 0x9e3779b97f4a7c15ULL;

// The compiler's 128-bit integer, for the high half of a 64-bit product.
__extension__ typedef unsigned __int128 Wide;

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

ClockRandomSource::ClockRandomSource(TickFunction tick, unsigned stream)
    : tick_(tick), stream_bits_(static_cast<std::uint64_t>(stream % kStreams) << kStreamShift) {
  Reseed();
}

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
  // strictly increases from one re-seed to the next (until its 56 bits wrap,
  // after years); the stream sits above it.
  constexpr std::uint64_t kClockMask = (std::uint64_t{1} << kStreamShift) - 1;
  seed_ = ((tick_value_ + ++counter_) & kClockMask) | stream_bits_;
  state_ = seed_ * kGamma;
}

int ClockRandomSource::Uniform(int low, int high) {
  if (high <= low) return low;
  state_ += kGamma;
  const std::uint64_t bits = Mix(state_);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  // Multiply-shift: maps the 64 random bits onto [0, span) with a bias below
  // span / 2^64.
  const Wide scaled = static_cast<Wide>(bits) * span;
  return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(scaled >> 64));
}

}  // namespace lt
