#include "app/core/settings_store.h"
#include "app/core/settings_repair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "app/core/contacts.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// Offsets of the file layout, written out here on their own so that a slip in
// the store's constants shows up as a failure.
constexpr std::size_t kRecordCountOffset = 16;
constexpr std::size_t kValueOffset = 20;
constexpr std::size_t kRecordLengthOffset = 24;
constexpr std::size_t kFieldCountOffset = 112;
constexpr std::size_t kTableOffset = 116;
constexpr std::size_t kDescriptor = 72;
constexpr std::size_t kDataStart = 548;
constexpr std::size_t kRecordLength = 3076;
constexpr std::size_t kFileSize = 3624;
constexpr std::size_t kWidth = 512;

std::size_t FieldPosition(int field, std::size_t data_start = kDataStart) {
  return data_start + 4 + static_cast<std::size_t>(field - 1) * kWidth;
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return v;
}
std::int32_t I32At(const std::string& bytes, std::size_t at) { return static_cast<std::int32_t>(U32At(bytes, at)); }

void PutI32(std::string& bytes, std::size_t at, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Equality of two byte strings that names the first difference instead of
// printing kilobytes.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at offset " << i;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text of a field as stored: bytes up to the first NUL.
std::string StoredText(const std::string& file, std::size_t position) {
  std::string block = file.substr(position, kWidth);
  return block.substr(0, block.find('\0'));
}

const std::string& Field1Text() {
  static const std::string text = [] {
    std::string t = Gbk(u8"十位|90|3|4|");
    for (const char8_t* f :
         {u8"DJ6*G02HFDBJ/4EF816420*6G022086*6G02", u8"C2+3D97+E7", u8"6HGE-5F8IGE-2C5IGE-3D6",
          u8"F9864*4E796420*4E748642*81B4", u8"GF/79A3DBJHFD/A3D6GDBJHF/9A3D6BJHFD*81B4",
          u8"8J+5F81BCAI-A3DIGE-79AIGE-4E7", u8"5GFJH/B4E79HFDBJ/5F812086*A3D64208*A3D60864*A3DA",
          u8"BH4*E79FDBJH/F8D6G4208*4E790864*4E796420*81B4", u8"E8+6G", u8"I27H*7997+2C",
          u8"06*D1B6420*F81F8642*2C5F4208*2C5F0860*6G02", u8"ED/G02C5DBJHF/2C5F8FDBFD/023D6", u8"C65+8119+6G",
          u8"F986*1B4E", u8"FB8*81BJHFDB/0A3D62086*B4E7"}) {
      t += "#" + Gbk(f);
    }
    return t;
  }();
  return text;
}

const std::string& Field2Text() { return Gbk(u8"后二|90|4|5|#2D917-9A3GEC+2C#76420*02C52086*D6G0"); }

const std::string& Field6Text() {
  static const std::string text =
      Gbk(u8"币安比特币分分彩|DJ6*G02HFDBJ/4EF816420*6G022086*6G02|8409343|10|岚栖|对|计划仅供参考，软件客服QQ：") +
      kServiceContactNumber + Gbk(u8"|错|准备...");
  return text;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new folder of its own (create_directory fails on a name in use).
    std::random_device random;
    do {
      dir_ = fs::temp_directory_path() / ("settings_store_test_" + std::to_string(random()));
    } while (!fs::create_directory(dir_));
    path_ = dir_ / "bz.ini";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Writes bytes as bz.ini and opens them.
  bool OpenBytes(SettingsStore& store, const std::string& bytes) {
    WriteAll(path_, bytes);
    return store.Open(path_);
  }

  fs::path dir_;
  fs::path path_;
};

// ---------------------------------------------------------------------------
// The initial image

TEST_F(SettingsStoreTest, InitialImageHeaderAndFieldTable) {
  const std::string& image = InitialSettingsImage();
  ASSERT_EQ(image.size(), kFileSize);
  EXPECT_EQ(image.substr(0, 4), "WEDB");
  EXPECT_EQ(image.substr(4, 4), std::string("\x00\x00\x01\x00", 4));
  EXPECT_EQ(image.substr(8, 8), std::string("\x6e\x7f\x90\x61\x96\x3d\xe6\x40", 8));
  EXPECT_EQ(I32At(image, kRecordCountOffset), 1);
  EXPECT_EQ(I32At(image, kValueOffset), 2);
  EXPECT_EQ(I32At(image, kRecordLengthOffset), 3076);
  EXPECT_EQ(image.substr(28, 84), std::string(84, '\0'));
  EXPECT_EQ(I32At(image, kFieldCountOffset), 6);

  const char8_t* names[] = {u8"定位", u8"二星", u8"三星", u8"四星", u8"五星", u8"配置"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    const std::size_t d = kTableOffset + static_cast<std::size_t>(i) * kDescriptor;
    std::string name = Gbk(names[i]);
    ASSERT_EQ(name.size(), 4u);  // two double-byte characters
    name.resize(20, '\0');
    EXPECT_EQ(image.substr(d, 20), name);
    EXPECT_EQ(I32At(image, d + 20), 10);
    EXPECT_EQ(I32At(image, d + 24), 4 + i * 512);
    EXPECT_EQ(I32At(image, d + 28), 512);
    EXPECT_EQ(image.substr(d + 32, 40), std::string(40, '\0'));
  }
  EXPECT_EQ(kTableOffset + 6 * kDescriptor, kDataStart);
  EXPECT_EQ(I32At(image, kDataStart), 1);  // record prefix
}

TEST_F(SettingsStoreTest, InitialImageRecordTexts) {
  const std::string& image = InitialSettingsImage();
  ASSERT_EQ(image.size(), kFileSize);
  EXPECT_EQ(Field1Text().size(), 421u);
  const std::string expected[6] = {Field1Text(), Field2Text(), "", "", "", Field6Text()};
  for (int field = 1; field <= 6; ++field) {
    SCOPED_TRACE(field);
    const std::size_t at = FieldPosition(field);
    const std::string& text = expected[field - 1];
    EXPECT_EQ(image.substr(at, text.size()), text);
    // Every byte after the text up to the field's width is NUL.
    EXPECT_EQ(image.substr(at + text.size(), kWidth - text.size()), std::string(kWidth - text.size(), '\0'));
  }
  EXPECT_EQ(StoredText(image, FieldPosition(1)).size(), 421u);
  EXPECT_NE(Field6Text().find(kServiceContactNumber), std::string::npos);
}

TEST_F(SettingsStoreTest, CreateWritesTheImageAndOpenReadsItsTexts) {
  ASSERT_TRUE(SettingsStore::Create(path_));
  EXPECT_TRUE(SameBytes(ReadAll(path_), InitialSettingsImage()));

  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  EXPECT_TRUE(store.IsOpen());
  EXPECT_EQ(store.record_count(), 1);
  EXPECT_EQ(store.data_start(), static_cast<std::int64_t>(kDataStart));
  EXPECT_EQ(store.ReadField(1), Field1Text());
  EXPECT_EQ(store.ReadField(2), Field2Text());
  EXPECT_EQ(store.ReadField(3), "");
  EXPECT_EQ(store.ReadField(4), "");
  EXPECT_EQ(store.ReadField(5), "");
  EXPECT_EQ(store.ReadField(6), Field6Text());

  // The stored lists split as their readers expect.
  const auto config = SplitText(store.ReadField(6), "|");
  ASSERT_EQ(config.size(), 9u);
  EXPECT_EQ(config[0], Gbk(u8"币安比特币分分彩"));
  EXPECT_EQ(config[2], "8409343");
  EXPECT_EQ(config[8], Gbk(u8"准备..."));
  const auto plan = SplitText(store.ReadField(1), "|");
  ASSERT_EQ(plan.size(), 5u);
  EXPECT_EQ(SplitText(plan[4], "#").size(), 16u);  // empty first member + 15 formulas
  // Opening changed nothing.
  EXPECT_TRUE(SameBytes(ReadAll(path_), InitialSettingsImage()));
}

TEST_F(SettingsStoreTest, CreateNeverReplacesAnExistingFile) {
  WriteAll(path_, "");
  EXPECT_FALSE(SettingsStore::Create(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
  SettingsStore store;
  EXPECT_FALSE(store.Open(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(SettingsStoreTest, CreateFailsInAMissingFolder) {
  EXPECT_FALSE(SettingsStore::Create(dir_ / "missing" / "bz.ini"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// ---------------------------------------------------------------------------
// Reading and writing

TEST_F(SettingsStoreTest, WrittenTextsReadBackAndPersist) {
  const std::string gbk_text = Gbk(u8"后三|85|5|6|#A+B#C*D");
  const std::string full(512, 'z');  // no NUL at all: all 512 bytes are the text
  const std::string texts[] = {"", "a", gbk_text, std::string(511, 'x'), full, Field1Text()};
  ASSERT_TRUE(SettingsStore::Create(path_));

  for (const std::string& text : texts) {
    for (int field = 1; field <= 6; ++field) {
      SCOPED_TRACE(testing::Message() << "field " << field << " length " << text.size());
      const std::string before = ReadAll(path_);
      {
        SettingsStore store;
        ASSERT_TRUE(store.Open(path_));
        ASSERT_TRUE(store.WriteField(field, text));
        EXPECT_EQ(store.ReadField(field), text);
      }
      SettingsStore reopened;
      ASSERT_TRUE(reopened.Open(path_));
      EXPECT_EQ(reopened.ReadField(field), text);

      // Only the field's own 512 bytes changed.
      const std::string after = ReadAll(path_);
      ASSERT_EQ(after.size(), kFileSize);
      const std::size_t at = FieldPosition(field);
      EXPECT_TRUE(SameBytes(after.substr(0, at), before.substr(0, at)));
      EXPECT_TRUE(SameBytes(after.substr(at + kWidth), before.substr(at + kWidth)));
      std::string padded = text;
      padded.resize(kWidth, '\0');
      EXPECT_EQ(after.substr(at, kWidth), padded);
    }
  }
}

TEST_F(SettingsStoreTest, ShortTextOverLongerOneLeavesNulPadding) {
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  ASSERT_TRUE(store.WriteField(1, "a"));
  EXPECT_EQ(store.ReadField(1), "a");
  const std::string file = ReadAll(path_);
  EXPECT_EQ(file.substr(FieldPosition(1), kWidth), "a" + std::string(511, '\0'));
  EXPECT_EQ(file.substr(FieldPosition(2), Field2Text().size()), Field2Text());
}

TEST_F(SettingsStoreTest, LongTextIsCutAtTheWidthEvenInsideADoubleByteCharacter) {
  // One ASCII byte, then 300 double-byte characters: 601 bytes, and byte 512
  // is the lead byte of a character.
  std::string text = "x";
  for (int i = 0; i < 300; ++i) text += Gbk(u8"中");
  ASSERT_EQ(text.size(), 601u);
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  ASSERT_TRUE(store.WriteField(3, text));
  const std::string back = store.ReadField(3);
  EXPECT_EQ(back, text.substr(0, 512));
  EXPECT_EQ(back.back(), Gbk(u8"中")[0]);  // the lone lead byte
  const std::string file = ReadAll(path_);
  ASSERT_EQ(file.size(), kFileSize);
  EXPECT_EQ(StoredText(file, FieldPosition(4)), "");  // the next field is untouched
}

TEST_F(SettingsStoreTest, PlanTypeRecordWithTooManyFormulasKeepsThoseThatFit) {
  const std::string head = Gbk(u8"十位|90|3|4|");
  std::vector<std::string> formulas;
  std::string text = head;
  for (int i = 0; i < 15; ++i) {
    std::string f = std::string(1, static_cast<char>('A' + i % 10)) + std::to_string(i) + "+";
    f.resize(40, static_cast<char>('0' + i % 10));
    formulas.push_back(f);
    text += "#" + f;
  }
  ASSERT_GT(text.size(), 512u);
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  ASSERT_TRUE(store.WriteField(1, text));

  const auto parts = SplitText(store.ReadField(1), "|");
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[0], Gbk(u8"十位"));
  EXPECT_EQ(parts[3], "4");
  const auto pieces = SplitText(parts[4], "#");
  // 512 bytes hold the 12-byte head, whole "#"+formula runs of 41 bytes, and
  // the start of the next formula.
  const std::size_t whole = (512 - head.size()) / 41;
  const std::size_t cut = 512 - head.size() - whole * 41 - 1;
  ASSERT_EQ(pieces.size(), 1 + whole + 1);
  EXPECT_EQ(pieces[0], "");
  for (std::size_t i = 0; i < whole; ++i) EXPECT_EQ(pieces[1 + i], formulas[i]);
  EXPECT_EQ(pieces.back(), formulas[whole].substr(0, cut));
  EXPECT_LT(cut, formulas[whole].size());
}

TEST_F(SettingsStoreTest, TrailingSeparatorsSplitIntoFewerMembers) {
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  const std::string plan = Gbk(u8"十位|90|3|4|");
  const std::string config = Gbk(u8"币安比特币分分彩|A+B|255|10|岚栖|对|备注|错|");
  ASSERT_TRUE(store.WriteField(5, plan));
  ASSERT_TRUE(store.WriteField(6, config));
  const auto plan_parts = SplitText(store.ReadField(5), "|");
  EXPECT_EQ(plan_parts.size(), 4u);
  EXPECT_EQ(SplitMember(plan_parts, 4), "");
  const auto config_parts = SplitText(store.ReadField(6), "|");
  EXPECT_EQ(config_parts.size(), 8u);
  EXPECT_EQ(SplitMember(config_parts, 7), Gbk(u8"错"));
  EXPECT_EQ(SplitMember(config_parts, 8), "");
}

TEST_F(SettingsStoreTest, BadFieldNumbersReadEmptyAndWriteNothing) {
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  for (int field : {0, -1, 7, 1000, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(store.ReadField(field), "");
    EXPECT_FALSE(store.WriteField(field, "x"));
  }
  EXPECT_TRUE(SameBytes(ReadAll(path_), InitialSettingsImage()));
}

TEST_F(SettingsStoreTest, StoreThatIsNotOpenReadsEmptyAndWritesNothing) {
  SettingsStore store;
  EXPECT_FALSE(store.IsOpen());
  store.GoToFirstRecord();
  for (int field = 1; field <= 6; ++field) {
    EXPECT_EQ(store.ReadField(field), "");
    EXPECT_FALSE(store.WriteField(field, "x"));
  }
  EXPECT_FALSE(store.Open(dir_ / "absent.ini"));
  EXPECT_FALSE(fs::exists(dir_ / "absent.ini"));
  EXPECT_EQ(store.ReadField(1), "");
  EXPECT_FALSE(store.WriteField(1, "x"));
}

TEST_F(SettingsStoreTest, FailedOpenClosesTheFileOpenBefore) {
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore store;
  ASSERT_TRUE(store.Open(path_));
  WriteAll(dir_ / "bad.ini", "not a settings file");
  EXPECT_FALSE(store.Open(dir_ / "bad.ini"));
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(store.ReadField(1), "");
  EXPECT_FALSE(store.WriteField(1, "x"));
  EXPECT_TRUE(SameBytes(ReadAll(path_), InitialSettingsImage()));
}

TEST_F(SettingsStoreTest, FileIsSharedWithASecondOpener) {
  ASSERT_TRUE(SettingsStore::Create(path_));
  SettingsStore first;
  SettingsStore second;
  ASSERT_TRUE(first.Open(path_));
  ASSERT_TRUE(second.Open(path_));
  ASSERT_TRUE(first.WriteField(6, "written by the first"));
  // Written in place at once: the other opener sees it without any commit.
  EXPECT_EQ(second.ReadField(6), "written by the first");
  ASSERT_TRUE(second.WriteField(2, "by the second"));
  EXPECT_EQ(first.ReadField(2), "by the second");
}

// ---------------------------------------------------------------------------
// Files with other tables and record counts

// Builds a file with the given text fields (name, offset, width) and records.
struct TableFile {
  struct Field {
    std::string name;
    std::int32_t type;
    std::int32_t offset;
    std::int32_t width;
  };
  std::vector<Field> fields;
  std::int32_t record_length = 3076;
  std::int32_t record_count = 1;
  std::vector<std::string> records;  // each padded to record_length

  std::size_t DataStart() const { return kTableOffset + fields.size() * kDescriptor; }

  std::string Bytes() const {
    std::string bytes = InitialSettingsImage().substr(0, kTableOffset);
    PutI32(bytes, kRecordCountOffset, record_count);
    PutI32(bytes, kRecordLengthOffset, record_length);
    PutI32(bytes, kFieldCountOffset, static_cast<std::int64_t>(fields.size()));
    for (const Field& f : fields) {
      std::string d(kDescriptor, '\0');
      d.replace(0, f.name.size(), f.name);
      PutI32(d, 20, f.type);
      PutI32(d, 24, f.offset);
      PutI32(d, 28, f.width);
      bytes += d;
    }
    for (std::string r : records) {
      r.resize(static_cast<std::size_t>(record_length), '\0');
      bytes += r;
    }
    return bytes;
  }
};

std::string Filled(std::size_t size, char c) { return std::string(size, c); }

TEST_F(SettingsStoreTest, FieldsAreAddressedThroughTheTableOfTheFile) {
  // Seven fields (so the data starts at 620), narrow fields at their own
  // offsets, and two records: reads and writes stay inside record 0.
  TableFile t;
  t.record_length = 100;
  t.record_count = 2;
  std::string record0("\x01\0\0\0", 4);
  for (int i = 0; i < 6; ++i) {
    t.fields.push_back({"f" + std::to_string(i + 1), 10, 4 + i * 10, 10});
    record0 += Filled(10, static_cast<char>('a' + i));
  }
  t.fields.push_back({"extra", 10, 64, 36});
  t.records = {record0, Filled(100, 'R')};
  const std::string original = t.Bytes();
  ASSERT_EQ(t.DataStart(), 620u);

  SettingsStore store;
  ASSERT_TRUE(OpenBytes(store, original));
  EXPECT_EQ(store.data_start(), 620);
  EXPECT_EQ(store.record_count(), 2);
  for (int field = 1; field <= 6; ++field) {
    EXPECT_EQ(store.ReadField(field), Filled(10, static_cast<char>('a' + field - 1))) << field;
  }
  EXPECT_EQ(store.ReadField(7), "");  // only the six settings fields are addressed
  EXPECT_FALSE(store.WriteField(7, "x"));

  ASSERT_TRUE(store.WriteField(2, "xyz"));
  ASSERT_TRUE(store.WriteField(3, "0123456789ABC"));
  EXPECT_EQ(store.ReadField(2), "xyz");
  EXPECT_EQ(store.ReadField(3), "0123456789");

  std::string expected = original;
  expected.replace(620 + 14, 10, std::string("xyz") + std::string(7, '\0'));
  expected.replace(620 + 24, 10, "0123456789");
  EXPECT_TRUE(SameBytes(ReadAll(path_), expected));
}

TEST_F(SettingsStoreTest, TablesThatOpenButLackUsableFields) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    std::vector<int> addressable;  // text fields; the others read empty and refuse writes
  };
  auto image_with = [](std::function<void(std::string&)> change) {
    return [change] {
      std::string b = InitialSettingsImage();
      change(b);
      return b;
    };
  };
  const auto two_fields = [] {
    TableFile t;
    t.fields = {{"one", 10, 4, 512}, {"two", 10, 516, 512}};
    t.records = {std::string("\x01\0\0\0", 4) + "first" + std::string(507, '\0') + "second"};
    return t.Bytes();
  };
  const auto no_fields = [] {
    TableFile t;
    t.records = {std::string(3076, 'q')};
    return t.Bytes();
  };
  const auto far_seventh_field = [] {
    TableFile t;
    for (int i = 0; i < 6; ++i) t.fields.push_back({"f", 10, 4 + i * 512, 512});
    t.fields.push_back({"g", 10, 5000, 512});  // never addressed, so not checked against the record
    std::string r("\x01\0\0\0", 4);
    for (int i = 0; i < 6; ++i) r += "t" + std::to_string(i + 1) + std::string(510, '\0');
    t.records = {r};
    return t.Bytes();
  };
  const Case cases[] = {
      {"older version", image_with([](std::string& b) { PutI32(b, 4, 1); }), {1, 2, 3, 4, 5, 6}},
      {"version zero", image_with([](std::string& b) { PutI32(b, 4, 0); }), {1, 2, 3, 4, 5, 6}},
      {"name of 16 bytes",
       image_with([](std::string& b) { b.replace(kTableOffset + 2 * kDescriptor, 16, Filled(16, 'N')); }),
       {1, 2, 3, 4, 5, 6}},
      {"field 2 not a text field",
       image_with([](std::string& b) {
         PutI32(b, kTableOffset + kDescriptor + 20, 4);
         PutI32(b, kTableOffset + kDescriptor + 28, 0);
       }),
       {1, 3, 4, 5, 6}},
      {"two fields", two_fields, {1, 2}},
      {"no fields", no_fields, {}},
      {"seventh field outside the record", far_seventh_field, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.make();
    SettingsStore store;
    ASSERT_TRUE(OpenBytes(store, bytes));
    auto addressable = [&](int field) {
      return std::find(c.addressable.begin(), c.addressable.end(), field) != c.addressable.end();
    };
    for (int field = 1; field <= 6; ++field) {
      if (addressable(field)) continue;
      SCOPED_TRACE(field);
      EXPECT_EQ(store.ReadField(field), "");
      EXPECT_FALSE(store.WriteField(field, "x"));
    }
    EXPECT_TRUE(SameBytes(ReadAll(path_), bytes));  // refused writes changed nothing
    for (int field : c.addressable) {
      SCOPED_TRACE(field);
      ASSERT_TRUE(store.WriteField(field, "new"));
      EXPECT_EQ(store.ReadField(field), "new");
    }
  }
}

// The initial image with its record count set.
std::string ImageCounting(std::int32_t count, std::string record1 = std::string()) {
  std::string bytes = InitialSettingsImage() + record1;
  PutI32(bytes, kRecordCountOffset, count);
  return bytes;
}

// A file with fewer whole records than it states is copied beside itself,
// then given its records: the count says what is there, the record cut short
// is completed, a file without any gets one.
TEST_F(SettingsStoreTest, ShortRecordCountIsRepairedOnOpen) {
  // The second record of the "one and a half" case: its first 1538 bytes are
  // 'P', so the prefix and fields 1 and 2 are whole, field 3 is cut without a
  // separator (nothing kept), fields 4 to 6 take the initial image's texts.
  std::string record1 = Filled(4 + 2 * kWidth, 'P') + std::string(3 * kWidth, '\0') + Field6Text();
  record1.resize(kRecordLength, '\0');
  struct Case {
    const char* name;
    std::int64_t stated;
    std::size_t file_size;  // bytes present, taken from the initial image (padded with 'P' past it)
    std::int32_t repaired;
    std::string expected;   // the whole file after the repair
  };
  const Case cases[] = {
      {"three stated, one present", 3, kFileSize, 1, ImageCounting(1)},
      {"two stated, one and a half present", 2, kFileSize + kRecordLength / 2, 2, ImageCounting(2, record1)},
      {"most stated, one present", 2147483647, kFileSize, 1, ImageCounting(1)},
      // The initial image's own record cut in half is completed to itself.
      {"one stated, half a record present", 1, kDataStart + kRecordLength / 2, 1, ImageCounting(1)},
      {"one stated, no record present", 1, kDataStart, 1, ImageCounting(1)},
      {"one stated, record prefix cut", 1, kDataStart + 2, 1, ImageCounting(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_.string() + ".damaged");
    std::string bytes = InitialSettingsImage();
    PutI32(bytes, kRecordCountOffset, c.stated);
    if (c.file_size < bytes.size()) {
      bytes.resize(c.file_size);
    } else {
      bytes.resize(c.file_size, 'P');
    }
    SettingsStore store;
    ASSERT_TRUE(OpenBytes(store, bytes));
    EXPECT_EQ(store.record_count(), c.repaired);
    EXPECT_EQ(store.damaged_copy(), fs::path(path_.string() + ".damaged"));
    EXPECT_TRUE(SameBytes(ReadAll(path_.string() + ".damaged"), bytes));

    const std::string after = ReadAll(path_);
    ASSERT_EQ(after.size(), kDataStart + static_cast<std::size_t>(c.repaired) * kRecordLength);
    EXPECT_EQ(I32At(after, kRecordCountOffset), c.repaired);
    EXPECT_TRUE(SameBytes(after, c.expected));

    EXPECT_EQ(store.ReadField(1), Field1Text());
    EXPECT_EQ(store.ReadField(6), Field6Text());
    EXPECT_TRUE(store.WriteField(6, "ok"));
    // A second open finds nothing more to repair and copies nothing.
    store.Close();
    const std::string repaired = ReadAll(path_);
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(store.damaged_copy().empty());
    EXPECT_EQ(store.ReadField(6), "ok");
    EXPECT_TRUE(SameBytes(ReadAll(path_), repaired));
    EXPECT_FALSE(fs::exists(path_.string() + ".damaged.1"));
  }
}

// A header stating a huge record length is not made to fill the disk: the
// cut record is dropped as it is, after the copy.
TEST_F(SettingsStoreTest, HugeRecordLengthIsNotCompleted) {
  std::string bytes = InitialSettingsImage();
  PutI32(bytes, kRecordLengthOffset, 2147483647);
  SettingsStore store;
  ASSERT_TRUE(OpenBytes(store, bytes));
  EXPECT_EQ(store.record_count(), 0);
  EXPECT_EQ(fs::file_size(path_), kDataStart);
  EXPECT_TRUE(SameBytes(ReadAll(path_.string() + ".damaged"), bytes));
}

// A good file of a user cut to 3000 bytes: the settings it still holds come
// back, the one cut short loses its cut last part, the one lost takes the
// initial text, and what is set afterwards is kept.
TEST_F(SettingsStoreTest, FileCutTo3000BytesKeepsWhatItHolds) {
  const std::string dingwei = Gbk(u8"个位|80|2|3|#A+B#C*D");
  const std::string wuxing = Gbk(u8"万位|70|5|5|#") + Filled(380, '1') + "#" + Filled(30, '2');
  const std::string config = Gbk(u8"我的彩种|A+B|255|8|我的签名|中|备注|挂|等");
  ASSERT_TRUE(SettingsStore::Create(path_));
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(path_));
    ASSERT_TRUE(store.WriteField(1, dingwei));
    ASSERT_TRUE(store.WriteField(3, Gbk(u8"百位|60|3|4|")));
    ASSERT_TRUE(store.WriteField(5, wuxing));
    ASSERT_TRUE(store.WriteField(6, config));
  }
  const std::string cut = ReadAll(path_).substr(0, 3000);
  WriteAll(path_, cut);

  SettingsStore store;
  ASSERT_TRUE(store.Open(path_)) << Utf8FromGbk(store.problem());
  EXPECT_EQ(store.damaged_copy(), fs::path(path_.string() + ".damaged"));
  EXPECT_TRUE(SameBytes(ReadAll(store.damaged_copy()), cut));
  EXPECT_EQ(store.ReadField(1), dingwei);
  EXPECT_EQ(store.ReadField(2), Field2Text());
  EXPECT_EQ(store.ReadField(3), Gbk(u8"百位|60|3|4|"));
  EXPECT_EQ(store.ReadField(4), "");
  // Field 5 held 400 of its bytes: the formula cut in the middle goes.
  EXPECT_EQ(store.ReadField(5), Gbk(u8"万位|70|5|5|#") + Filled(380, '1'));
  EXPECT_EQ(store.ReadField(6), Field6Text());
  const std::string repaired = ReadAll(path_);
  ASSERT_EQ(repaired.size(), kFileSize);
  EXPECT_EQ(repaired.substr(0, 3000 - 400), cut.substr(0, 3000 - 400));  // whole fields keep their bytes

  ASSERT_TRUE(store.WriteField(6, config));
  store.Close();
  ASSERT_TRUE(store.Open(path_));
  EXPECT_EQ(store.ReadField(6), config);
  EXPECT_EQ(store.ReadField(1), dingwei);
}

// A second damaged file never replaces the first copy.
TEST_F(SettingsStoreTest, DamagedCopiesAreNeverOverwritten) {
  const std::string first_copy = "an earlier copy";
  WriteAll(path_.string() + ".damaged", first_copy);
  const std::string cut = InitialSettingsImage().substr(0, 2000);
  SettingsStore store;
  ASSERT_TRUE(OpenBytes(store, cut));
  EXPECT_EQ(store.damaged_copy(), fs::path(path_.string() + ".damaged.1"));
  EXPECT_EQ(ReadAll(path_.string() + ".damaged"), first_copy);
  EXPECT_TRUE(SameBytes(ReadAll(path_.string() + ".damaged.1"), cut));

  store.Close();
  ASSERT_TRUE(OpenBytes(store, cut));
  EXPECT_EQ(store.damaged_copy(), fs::path(path_.string() + ".damaged.2"));
  EXPECT_TRUE(SameBytes(ReadAll(path_.string() + ".damaged.1"), cut));
}

// Without a copy the damaged file stays as it is and the open says why.
TEST_F(SettingsStoreTest, DamagedFileIsNotRepairedWhenItsCopyCannotBeWritten) {
  const std::string cut = InitialSettingsImage().substr(0, 3000);
  struct Case {
    const char* name;
    std::function<void()> block;
  };
  const Case cases[] = {
      // Every name a copy may take is in use.
      {"every copy name taken",
       [&] {
         WriteAll(path_.string() + ".damaged", "x");
         for (int n = 1; n < 1000; ++n) WriteAll(path_.string() + ".damaged." + std::to_string(n), "x");
       }},
  };
  std::vector<Case> rows(std::begin(cases), std::end(cases));
#ifndef _WIN32
  // A folder the program may not write into (not for root, who may; on
  // Windows a folder's read-only mark does not stop new files).
  if (::geteuid() != 0) {
    rows.push_back({"folder not writable", [&] { fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec); }});
  }
#endif
  for (const Case& c : rows) {
    SCOPED_TRACE(c.name);
    fs::permissions(dir_, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    WriteAll(path_, cut);
    c.block();
    SettingsStore store;
    EXPECT_FALSE(store.Open(path_));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_NE(store.problem().find(Gbk(u8"未修复")), std::string::npos) << Utf8FromGbk(store.problem());
    EXPECT_TRUE(SameBytes(ReadAll(path_), cut));
  }
  fs::permissions(dir_, fs::perms::owner_all);
}

// Whether a file given on the command line can serve as the settings file:
// the reason when it cannot, checked on the open file without blocking, and
// nothing in a usable one changes.
TEST_F(SettingsStoreTest, UsableProblemNamesWhyAFileCannotServe) {
  struct Case {
    const char* name;
    std::function<fs::path()> make;
    const char8_t* reason;  // a piece of the reason; nullptr when usable
  };
  const std::string cut = InitialSettingsImage().substr(0, 3000);
  const Case cases[] = {
      {"missing folder", [&] { return dir_ / "no" / "bz.ini"; }, u8"文件夹不存在"},
      {"a folder", [&] { return dir_; }, u8"文件夹"},
#ifndef _WIN32
      // POSIX file kinds.
      {"a named pipe",
       [&] {
         const fs::path fifo = dir_ / "fifo.ini";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       u8"命名管道"},
      {"a device", [] { return fs::path("/dev/null"); }, u8"设备"},
#endif
      {"a text file",
       [&] {
         WriteAll(dir_ / "text.ini", "[settings]\nlottery=1\n");
         return dir_ / "text.ini";
       },
       u8"不是配置文件"},
      {"an empty file",
       [&] {
         WriteAll(dir_ / "empty.ini", "");
         return dir_ / "empty.ini";
       },
       u8"不是配置文件"},
      {"a missing file in a folder", [&] { return dir_ / "new.ini"; }, nullptr},
      {"a good file",
       [&] {
         WriteAll(dir_ / "good.ini", InitialSettingsImage());
         return dir_ / "good.ini";
       },
       nullptr},
      {"a damaged file",
       [&] {
         WriteAll(dir_ / "cut.ini", cut);
         return dir_ / "cut.ini";
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.make();
    const bool existed = fs::exists(path);
    const std::string before = existed && fs::is_regular_file(path) ? ReadAll(path) : std::string();
    const std::string problem = SettingsStore::UsableProblem(path);
    if (c.reason == nullptr) {
      EXPECT_EQ(problem, "") << Utf8FromGbk(problem);
      EXPECT_TRUE(SameBytes(ReadAll(path), existed ? before : InitialSettingsImage()));
      EXPECT_FALSE(fs::exists(path.string() + ".damaged"));
    } else {
      EXPECT_NE(problem.find(Gbk(c.reason)), std::string::npos) << Utf8FromGbk(problem);
      if (existed && fs::is_regular_file(path)) {
        EXPECT_TRUE(SameBytes(ReadAll(path), before));
      }
    }
    // Open refuses the same files with a reason, at once.
    SettingsStore store;
    if (c.reason != nullptr) {
      EXPECT_FALSE(store.Open(path));
      EXPECT_FALSE(store.problem().empty());
    }
  }
}

// What a text field cut short keeps: a text that ends before the cut is
// whole; otherwise the part cut in the middle goes, with its separator.
TEST(SettingsRepairTest, KeptFieldText) {
  struct Case {
    const char* name;
    std::string present;
    std::string kept;
  };
  const std::string shi = Gbk(u8"十");  // ca ae
  const std::string yi = "\xd2\x7c";     // a double-byte character whose second byte is "|"
  const Case cases[] = {
      {"text ends before the cut", std::string("a|b#c\0\0", 7), "a|b#c"},
      {"cut inside a formula", "a|b|#F1#F2#F", "a|b|#F1#F2"},
      {"cut inside a part", "a|b|cd", "a|b"},
      {"cut right after a separator", "a|b|", "a|b"},
      {"no separator", "abc", ""},
      {"nothing present", "", ""},
      {"bar inside a double-byte character", shi + "|" + yi + "x", shi},
      {"cut inside a double-byte character", "a|" + shi + "\xca", "a"},
      {"text ends with NUL right at the cut", std::string("a|b\0", 4), "a|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeptFieldText(c.present), c.kept);
  }
}

TEST_F(SettingsStoreTest, RecordCountZeroReadsEmptyAndRefusesWrites) {
  struct Case {
    const char* name;
    std::size_t file_size;
  };
  // With a record's bytes still present the file is left as it is: only a
  // count the file cannot hold is repaired.
  const Case cases[] = {{"no record bytes", kDataStart}, {"record bytes present", kFileSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = InitialSettingsImage().substr(0, c.file_size);
    PutI32(bytes, kRecordCountOffset, 0);
    SettingsStore store;
    ASSERT_TRUE(OpenBytes(store, bytes));
    store.GoToFirstRecord();
    for (int field = 1; field <= 6; ++field) {
      EXPECT_EQ(store.ReadField(field), "");
      EXPECT_FALSE(store.WriteField(field, "x"));
    }
    EXPECT_TRUE(SameBytes(ReadAll(path_), bytes));
  }
}

TEST_F(SettingsStoreTest, BytesAfterTheLastRecordAreKept) {
  const std::string bytes = InitialSettingsImage() + "trailing";
  SettingsStore store;
  ASSERT_TRUE(OpenBytes(store, bytes));
  EXPECT_EQ(store.record_count(), 1);
  EXPECT_TRUE(SameBytes(ReadAll(path_), bytes));
}

// Every file here is refused, left byte for byte as it was, and leaves the
// store closed.
TEST_F(SettingsStoreTest, RejectedFilesAreLeftUntouched) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
  };
  auto image_with = [](std::function<void(std::string&)> change) {
    return [change] {
      std::string b = InitialSettingsImage();
      change(b);
      return b;
    };
  };
  auto i32_at = [&](std::size_t at, std::int64_t v) {
    return image_with([at, v](std::string& b) { PutI32(b, at, v); });
  };
  auto first_bytes = [](std::size_t n) { return [n] { return InitialSettingsImage().substr(0, n); }; };
  const std::size_t field3 = kTableOffset + 2 * kDescriptor;
  const std::size_t field6 = kTableOffset + 5 * kDescriptor;
  const Case cases[] = {
      {"empty file", [] { return std::string(); }},
      {"one byte", first_bytes(1)},
      {"header cut", first_bytes(111)},
      {"no field count", first_bytes(112)},
      {"field count cut", first_bytes(114)},
      {"field table cut inside a descriptor", first_bytes(kTableOffset + 3 * kDescriptor + 10)},
      {"field table cut at a descriptor boundary", first_bytes(kTableOffset + 5 * kDescriptor)},
      {"text file", [] { return std::string("[settings]\nlottery=1\n"); }},
      {"other magic", image_with([](std::string& b) { b[3] = 'C'; })},
      {"lower-case magic", image_with([](std::string& b) { b.replace(0, 4, "wedb"); })},
      {"newer version", i32_at(4, 0x00010001)},
      {"much newer version", i32_at(4, 0x00020000)},
      {"version with the top bit set", i32_at(4, 0xFFFFFFFF)},
      {"negative record count", i32_at(kRecordCountOffset, -1)},
      {"lowest record count", i32_at(kRecordCountOffset, -2147483647 - 1)},
      {"zero value at 20", i32_at(kValueOffset, 0)},
      {"negative value at 20", i32_at(kValueOffset, -5)},
      {"zero record length", i32_at(kRecordLengthOffset, 0)},
      {"negative record length", i32_at(kRecordLengthOffset, -3076)},
      {"negative field count", i32_at(kFieldCountOffset, -1)},
      {"lowest field count", i32_at(kFieldCountOffset, -2147483647 - 1)},
      {"huge field count", i32_at(kFieldCountOffset, 2147483647)},
      {"field table longer than the file", i32_at(kFieldCountOffset, 50)},
      // The seventh descriptor would be read from the record, whose first
      // text bytes hold no NUL where a name must end.
      {"field count reaching into the record", i32_at(kFieldCountOffset, 7)},
      {"name without NUL", image_with([&](std::string& b) { b.replace(field3, 17, Filled(17, 'N')); })},
      {"name of 20 bytes", image_with([&](std::string& b) { b.replace(field3, 20, Filled(20, 'N')); })},
      {"negative field offset", i32_at(field3 + 24, -4)},
      {"lowest field offset", i32_at(field3 + 24, -2147483647 - 1)},
      {"field type 0", i32_at(field3 + 20, 0)},
      {"field type 13", i32_at(field3 + 20, 13)},
      {"negative field type", i32_at(field3 + 20, -10)},
      {"text width 0", i32_at(field3 + 28, 0)},
      {"negative text width", i32_at(field3 + 28, -512)},
      {"text field ending past the record", i32_at(field6 + 24, 2565)},
      {"text field wider than the record rest", i32_at(field6 + 28, 513)},
      {"text field far past the record", i32_at(field3 + 24, 2147483647)},
      {"text field of the widest width", i32_at(field3 + 28, 2147483647)},
      {"descriptor cut by a smaller record length", i32_at(kRecordLengthOffset, 3075)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.make();
    SettingsStore store;
    EXPECT_FALSE(OpenBytes(store, bytes));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.ReadField(1), "");
    EXPECT_FALSE(store.WriteField(1, "x"));
    EXPECT_TRUE(SameBytes(ReadAll(path_), bytes));
    EXPECT_FALSE(fs::exists(path_.string() + ".damaged"));  // not a damaged file: nothing is copied
    EXPECT_FALSE(store.problem().empty());
  }
}

}  // namespace
}  // namespace lt
