// Random numbers for the formula generator: a re-seed from the clock before
// every draw, and uniform integers from an inclusive range.
#pragma once

#include <cstdint>

namespace lt {

// What the formula generator needs of a random number generator. Tests
// replace it with a scripted source.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Re-seeds from the clock. Two re-seeds never give the same seed, even
  // when the clock has not advanced between them.
  virtual void Reseed() = 0;
  // A uniformly distributed integer in [low, high]; low when high < low.
  virtual int Uniform(int low, int high) = 0;
};

// The program's source. The seed is the clock tick plus a counter that grows
// with every re-seed, so it strictly increases and never repeats within a
// tick; the draw scrambles it with the splitmix64 finaliser.
//
// The tick is that of a coarse clock, which advances every few milliseconds
// while re-seeds follow each other every few nanoseconds. Reading it at every
// re-seed would cost several times a draw for a value that almost never
// changes, so it is read at every 64th re-seed (at least every few hundred
// nanoseconds, far finer than the clock's own tick); the re-seeds between
// use the latest tick read. A re-seed then costs less than a draw.
//
// Sources used side by side (one per search worker) each get their own
// stream number, which forms the top 8 bits of every seed; the clock part
// keeps the low 56 bits (about two years of nanoseconds). Seeds of different
// streams are therefore never equal, and since the draw's state is the seed
// times an odd constant, two streams never share a state: no two of them
// draw the same sequence, even when they start within one clock tick.
class ClockRandomSource final : public RandomSource {
 public:
  // Reads the clock tick (nanoseconds of a monotonic clock, at the clock's
  // own coarse resolution). Tests substitute a frozen clock.
  using TickFunction = std::uint64_t (*)();

  // Streams 0 to kStreams - 1; a larger number is taken modulo kStreams.
  static constexpr unsigned kStreams = 256;

  explicit ClockRandomSource(TickFunction tick = &CoarseTick, unsigned stream = 0);

  void Reseed() override;
  int Uniform(int low, int high) override;

  // The seed of the latest re-seed (the state before any draw since).
  std::uint64_t seed() const { return seed_; }
  // The stream the source draws from.
  unsigned stream() const { return static_cast<unsigned>(stream_bits_ >> kStreamShift); }

  // The default tick: a monotonic clock read at the resolution the kernel
  // keeps anyway (a memory read, no hardware timer access).
  static std::uint64_t CoarseTick();

 private:
  static constexpr int kReseedsPerClockRead = 64;
  static constexpr int kStreamShift = 56;

  TickFunction tick_;
  std::uint64_t stream_bits_ = 0;
  std::uint64_t tick_value_ = 0;
  int reseeds_left_ = 0;
  std::uint64_t counter_ = 0;
  std::uint64_t seed_ = 0;
  std::uint64_t state_ = 0;
};

}  // namespace lt
