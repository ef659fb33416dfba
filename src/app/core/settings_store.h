// The settings file "bz.ini": a small fixed-record database file (magic
// "WEDB") with six 512-byte text fields and one record. SettingsStore creates,
// opens, reads and writes it; files written by earlier runs must stay
// readable, so the byte layout below is fixed.
//
//   0    4  magic "WEDB"
//   4    4  format version 0x00010000 (a larger one is refused)
//   8    8  time stamp (double, days since 1899-12-30), never read or changed
//   16   4  record count, >= 0
//   20   4  a value > 0, never changed
//   24   4  record length, > 0
//   28  84  zero
//   112  4  field count
//   116 72 x field count   field table, one descriptor per field
//   then    records, record n at data start + n x record length
//
// A field descriptor: 20 bytes of NUL-padded name, type (10 = fixed-width
// text), offset inside the record, width, 40 zero bytes. A record starts with
// a 4-byte prefix (1) that the store never writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/native_file.h"

namespace lt {

// Fixed facts of the file this system writes.
inline constexpr std::size_t kSettingsHeaderSize = 112;
inline constexpr std::size_t kSettingsFieldDescriptorSize = 72;
inline constexpr std::uint32_t kSettingsFormatVersion = 0x00010000;
inline constexpr std::int32_t kSettingsTextFieldType = 10;
inline constexpr int kSettingsFieldCount = 6;
inline constexpr std::int32_t kSettingsFieldWidth = 512;
inline constexpr std::int32_t kSettingsRecordLength = 4 + kSettingsFieldCount * kSettingsFieldWidth;  // 3076
inline constexpr std::size_t kSettingsDataStart =
    kSettingsHeaderSize + 4 + kSettingsFieldCount * kSettingsFieldDescriptorSize;  // 548
inline constexpr std::size_t kSettingsImageSize = kSettingsDataStart + kSettingsRecordLength;  // 3624

// Field numbers (1-based, in file order).
enum SettingsField : int {
  kFieldDingWei = 1,  // "定位"  PlanTypeRecord of plan type 定位
  kFieldErXing = 2,   // "二星"  PlanTypeRecord of plan type 二码
  kFieldSanXing = 3,  // "三星"  PlanTypeRecord of plan type 三码
  kFieldSiXing = 4,   // "四星"  PlanTypeRecord of plan type 四码
  kFieldWuXing = 5,   // "五星"  PlanTypeRecord of plan type 五码
  kFieldConfig = 6,   // "配置"  ConfigRecord
};

// The 3624 bytes written when "bz.ini" does not exist.
const std::string& InitialSettingsImage();

// The sentence shown when "bz.ini" cannot be opened (GBK).
const std::string& SettingsOpenFailedText();

class SettingsStore {
 public:
  SettingsStore() = default;
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Writes InitialSettingsImage() to a new file. Never replaces an existing
  // file (fails instead); a partly written file is removed again.
  static bool Create(const std::filesystem::path& path);

  // What Open does with a file whose records are cut short.
  enum class DamagedCopy {
    kKeep,  // first copy the file byte for byte beside itself (see Open)
    kNone,  // no copy: the file is itself a private copy
  };

  // Opens the file for reading and writing (other processes may open it as
  // well) without blocking on a special file, refuses anything that is not a
  // regular file, checks its header and field table and makes record 0
  // current. A file with fewer whole records than it states is damaged: it
  // is first copied byte for byte to "<file>.damaged" (or ".damaged.1", ...;
  // never over an existing file), then repaired in place: the count says the
  // records present, the record cut short is completed (every field held
  // whole keeps its bytes, a text cut short loses its cut last part, a field
  // not present takes the initial image's text) and a file without any
  // record gets one. When the copy cannot be written the file is not
  // repaired and the open fails. On failure the file is left as it was, the
  // store is closed and problem() says why. A store that was open is closed
  // first.
  bool Open(const std::filesystem::path& path, DamagedCopy copy = DamagedCopy::kKeep);
  void Close();
  bool IsOpen() const { return file_.ok(); }

  // Why the last Open failed (GBK, without the file's name); empty after a
  // successful one.
  const std::string& problem() const { return problem_; }
  // The copy the last Open made of a damaged file before repairing it; empty
  // when it repaired nothing.
  const std::filesystem::path& damaged_copy() const { return damaged_copy_; }

  // Whether `path` can be used as the settings file, as the command line
  // asks before any window opens: a missing file is created (the initial
  // image), an existing one is opened and its header and field table are
  // checked, and nothing in it is changed (a damaged one counts as usable:
  // Open repairs it). Returns the reason (GBK) it cannot, empty when it can.
  static std::string UsableProblem(const std::filesystem::path& path);

  void GoToFirstRecord();

  // Text of field 1..6 of the current record: the bytes up to the first NUL,
  // or the whole width when there is none. Empty when no file is open, the
  // current record does not exist, the field does not exist or is not a text
  // field, or the bytes cannot be read.
  std::string ReadField(int field) const;

  // Stores the text NUL-padded (or cut) to the field's width, in place and at
  // once. Fails when no file is open, the current record does not exist, the
  // field does not exist or is not a text field, or the write fails.
  bool WriteField(int field, std::string_view text);

  // What Open found (0 when closed).
  std::int32_t record_count() const { return record_count_; }
  std::int32_t record_length() const { return record_length_; }
  std::int64_t data_start() const { return data_start_; }

 private:
  struct FieldDescriptor {
    std::string name;  // GBK, up to the first NUL
    std::int32_t type = 0;
    std::int32_t offset = 0;
    std::int32_t width = 0;
  };

  // What the header and the field table of an open file say.
  struct Layout {
    std::vector<unsigned char> header;
    std::vector<FieldDescriptor> fields;
    std::int32_t record_count = 0;
    std::int32_t record_length = 0;
    std::int64_t data_start = 0;
  };
  // Reads and checks them; false with the reason when the file is not a
  // settings file.
  static bool ReadLayout(const NativeFile& file, std::int64_t file_size, Layout* layout, std::string* problem);

  // Position of a readable/writable text field of the current record, or
  // nullptr when there is none.
  const FieldDescriptor* AddressableField(int field, std::int64_t* position) const;

  NativeFile file_;
  std::string problem_;
  std::filesystem::path damaged_copy_;
  std::int32_t record_count_ = 0;
  std::int32_t record_length_ = 0;
  std::int64_t data_start_ = 0;
  std::int64_t current_record_ = 0;
  std::vector<unsigned char> header_;  // the 112 header bytes as read
  std::vector<FieldDescriptor> fields_;
};

}  // namespace lt
