// The memory an import needs: whatever a file holds, at most four times its
// size plus 16 MiB is in use at once. Every allocation of this program goes
// through the counting operator new below, which adds up the bytes the
// allocator really hands out (malloc_usable_size; _msize on Windows) and
// keeps the peak.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "base/gbk.h"
#include "feed/draw_import.h"
#include "feed/file_bytes.h"
#include "support/feed_fakes.h"
#include "base/process_id.h"

namespace {

// The bytes the allocator handed out for the block at p.
std::size_t UsableSize(void* p) {
#ifdef _WIN32
  // _msize and malloc_usable_size give the block's real size, which can exceed the request, so the
  // count follows what the allocator handed out.
  return _msize(p);
#else
  return malloc_usable_size(p);
#endif
}

// Atomic because allocations can happen on any thread; g_peak holds the largest g_in_use seen
// since it was last reset.
std::atomic<std::size_t> g_in_use{0};
std::atomic<std::size_t> g_peak{0};

// A zero-size request still gets one byte so new returns a distinct pointer, and a failed malloc
// throws bad_alloc as operator new must. The compare-exchange loop raises g_peak only while the
// new total is above it: a failed exchange reloads peak, so a larger value stored meanwhile by
// another thread is kept.
void* Counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now = g_in_use += UsableSize(p);
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

// Subtracts the same usable size Counted added for this block, so freeing brings g_in_use back to
// where it was.
void Uncounted(void* p) noexcept {
  if (p == nullptr) return;
  g_in_use -= UsableSize(p);
  std::free(p);
}

}  // namespace

// Replacing the global operators sends every new through Counted; the nothrow forms turn its
// bad_alloc into nullptr, and the sized deletes ignore the size because the usable size is read
// from the block itself.
void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Counted(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Counted(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }

namespace lt {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct Measured {
  bool ok;
  std::string message;
  std::size_t peak;  // bytes in use at the worst moment, beyond what was in use before
};

// Resets the peak to the current total so the result counts only what the import adds; e.g. with 1
// MiB in use before and 5 MiB at the worst moment, peak is 4 MiB.
Measured MeasureImport(const std::filesystem::path& file) {
  const std::size_t before = g_in_use.load();
  g_peak = before;
  DrawImport result = ImportDrawFile(file);
  const std::size_t peak = g_peak.load() - before;
  return {result.ok, Utf8FromGbk(result.message), peak};
}

struct MemoryCase {
  const char* name;
  std::string bytes;
  bool ok;
};

// Lets gtest print a case by its name instead of its multi-megabyte bytes.
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// Appends whole pieces until the length reaches total, so the result can overshoot by less than
// one piece.
std::string Repeated(std::string_view piece, std::size_t total) {
  std::string text;
  text.reserve(total + piece.size());
  while (text.size() < total) text += piece;
  return text;
}

// For n = 1 the dated line is 20240105-000001,12345,2024-01-01 00:01:00 with CRLF; the short form
// is just 1,12345.
std::string ManyDraws(bool with_dates) {
  std::string text;
  for (int n = 1; n <= 100000; ++n) {  // oldest first: turned round
    char line[64];
    if (with_dates) {
      std::snprintf(line, sizeof line, "20240105-%06d,12345,2024-%02d-%02d %02d:%02d:00\r\n", n, 1 + n / 44640,
                    1 + n / 1440 % 31, n / 60 % 24, n % 60);
    } else {
      std::snprintf(line, sizeof line, "%d,12345\n", n);
    }
    text += line;
  }
  return text;
}

// A service reply of 100000 records, highest issue number first, all with the same numbers and
// time.
std::string ManyRecordsReply() {
  std::vector<test::ServiceDraw> draws;
  for (int n = 100000; n >= 1; --n) {
    char issue[16];
    std::snprintf(issue, sizeof issue, "%06d", n);
    draws.push_back({issue, "1,2,3,4,5", "2024-01-05 10:00:00"});
  }
  return test::ServiceReply(draws);
}

class ImportMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

// The process id in the file name keeps runs in separate processes on separate files. For
// OneLineOfCommas the file is 16 MiB + 2 bytes, so the limit is 4 times that plus 16 MiB, 80 MiB +
// 8 bytes.
TEST_P(ImportMemoryTest, StaysWithinFourTimesTheFileSizePlus16MiB) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("import-memory-" + std::to_string(lt::CurrentProcessId()) + ".txt");
  ASSERT_TRUE(WriteFileBytes(file, GetParam().bytes));
  const std::size_t size = GetParam().bytes.size();
  const Measured measured = MeasureImport(file);
  std::filesystem::remove(file);
  EXPECT_EQ(measured.ok, GetParam().ok) << measured.message;
  RecordProperty("file_bytes", std::to_string(size));
  RecordProperty("peak_bytes", std::to_string(measured.peak));
  const std::size_t limit = 4 * size + 16 * kMiB;
  EXPECT_LE(measured.peak, limit) << "file " << size << " bytes, peak " << measured.peak << " bytes";
  // The count is real: reading the file alone needs its size.
  EXPECT_GE(measured.peak, size);
}

// The first five files are single lines of about 16 MiB of separators or fields, which the import
// must reject within the limit; the last three are large files it must accept. The lambda makes
// each case's name its test name.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportMemoryTest,
    ::testing::Values(MemoryCase{"OneLineOfCommas", "1," + Repeated(",", 16 * kMiB), false},
                      MemoryCase{"OneLineOfBlankSeparatedFields", "1 12345 " + Repeated("1 ", 16 * kMiB), false},
                      MemoryCase{"OneLineOfTabs", "1\t12345" + Repeated("\tx", 16 * kMiB), false},
                      MemoryCase{"ATimeOfColons", "1,12345," + Repeated(":", 16 * kMiB), false},
                      MemoryCase{"OneLineOfQuotedFields", "1,12345," + Repeated("\"x\",", 16 * kMiB), false},
                      MemoryCase{"AHundredThousandDrawsWithFullTimes", ManyDraws(true), true},
                      MemoryCase{"AHundredThousandShortDraws", ManyDraws(false), true},
                      MemoryCase{"AReplyOfAHundredThousandRecords", ManyRecordsReply(), true}),
    [](const ::testing::TestParamInfo<MemoryCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace lt
