/*
 * Keeps one settings file open and reads and writes the text fields of its current record. The
 * file holds a header marked "WEDB", a table of field descriptors and then fixed-length records.
 * Open checks the layout through ReadLayout. When the file holds fewer whole records than its
 * header states, Open saves a copy if asked, completes the last record with CompletedRecord,
 * rewrites the count and truncates; record 0 then becomes current. ReadField and WriteField reach
 * a field of the current record through AddressableField. Create and UsableProblem write the
 * initial image, built once, to a newly created file and remove it when the write fails.
 */
#include "app/core/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/gbk.h"
#include "base/native_file.h"
#include "base/regular_file.h"
#include "app/core/contacts.h"
#include "app/core/settings_repair.h"

namespace lt {
namespace {

// Header offsets.
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kTimeStampAt = 8;
constexpr std::size_t kRecordCountAt = 16;
// Checked to be positive on every open; the initial image writes kInitialUnchangedValue.
constexpr std::size_t kUnchangedValueAt = 20;
constexpr std::size_t kRecordLengthAt = 24;
constexpr std::size_t kFieldCountAt = 112;
// The field count sits just before the table it counts; records begin right after the table, at
// 116 plus the count times the descriptor size.
constexpr std::size_t kFieldTableAt = 116;

// Field descriptor offsets; the name takes the first 20 bytes.
constexpr std::size_t kNameNulWithin = 17;
// A name must hold a NUL within its first kNameNulWithin (17) bytes to be accepted; the initial
// image writes at most 16 name bytes, so that it does.
constexpr std::size_t kTypeAt = 20;
constexpr std::size_t kOffsetAt = 24;
constexpr std::size_t kWidthAt = 28;
// A field type outside 1 to 12 makes the table invalid.
constexpr std::int32_t kLowestType = 1;
constexpr std::int32_t kHighestType = 12;

constexpr unsigned char kInitialTimeStamp[8] = {0x6e, 0x7f, 0x90, 0x61, 0x96, 0x3d, 0xe6, 0x40};
constexpr std::int32_t kInitialUnchangedValue = 2;
constexpr std::int32_t kInitialRecordPrefix = 1;
// 1 << 20 is 1 MiB; a stated record length above it is never completed in a repair.
constexpr std::int64_t kMostCompletedRecordLength = 1 << 20;

// Little-endian, assembled byte by byte, so host byte order and alignment do not matter.
std::uint32_t GetU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t GetI32(const unsigned char* p) { return static_cast<std::int32_t>(GetU32(p)); }

void PutU32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void PutI32(unsigned char* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }

std::string BuildInitialImage() {
  // Zero-filled, so every byte not written below (the rest of the header, the names, the fields
  // and the record) is NUL.
  std::string image(kSettingsImageSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(image.data());

  std::memcpy(p + kMagicAt, "WEDB", 4);
  PutU32(p + kVersionAt, kSettingsFormatVersion);
  std::memcpy(p + kTimeStampAt, kInitialTimeStamp, sizeof kInitialTimeStamp);
  PutI32(p + kRecordCountAt, 1);
  PutI32(p + kUnchangedValueAt, kInitialUnchangedValue);
  PutI32(p + kRecordLengthAt, kSettingsRecordLength);
  PutI32(p + kFieldCountAt, kSettingsFieldCount);

  const std::string* names[kSettingsFieldCount] = {
      &Gbk(u8"定位"), &Gbk(u8"二星"), &Gbk(u8"三星"), &Gbk(u8"四星"), &Gbk(u8"五星"), &Gbk(u8"配置"),
  };
  for (int i = 0; i < kSettingsFieldCount; ++i) {
    unsigned char* d = p + kFieldTableAt + static_cast<std::size_t>(i) * kSettingsFieldDescriptorSize;
    std::memcpy(d, names[i]->data(), std::min(names[i]->size(), kNameNulWithin - 1));
    PutI32(d + kTypeAt, kSettingsTextFieldType);
    // Fields lie side by side after the 4-byte record prefix: field i starts at 4 plus i times the
    // field width.
    PutI32(d + kOffsetAt, 4 + i * kSettingsFieldWidth);
    PutI32(d + kWidthAt, kSettingsFieldWidth);
  }

  unsigned char* record = p + kSettingsDataStart;
  PutI32(record, kInitialRecordPrefix);

  static constexpr const char8_t* kDingWeiFormulas[] = {
      u8"DJ6*G02HFDBJ/4EF816420*6G022086*6G02",
      u8"C2+3D97+E7",
      u8"6HGE-5F8IGE-2C5IGE-3D6",
      u8"F9864*4E796420*4E748642*81B4",
      u8"GF/79A3DBJHFD/A3D6GDBJHF/9A3D6BJHFD*81B4",
      u8"8J+5F81BCAI-A3DIGE-79AIGE-4E7",
      u8"5GFJH/B4E79HFDBJ/5F812086*A3D64208*A3D60864*A3DA",
      u8"BH4*E79FDBJH/F8D6G4208*4E790864*4E796420*81B4",
      u8"E8+6G",
      u8"I27H*7997+2C",
      u8"06*D1B6420*F81F8642*2C5F4208*2C5F0860*6G02",
      u8"ED/G02C5DBJHF/2C5F8FDBFD/023D6",
      u8"C65+8119+6G",
      u8"F986*1B4E",
      u8"FB8*81BJHFDB/0A3D62086*B4E7",
  };
  // Field 1 is a plan-type record: "position|target|periods|count|" followed by "#" and each
  // formula.
  std::string field1 = Gbk(u8"十位|90|3|4|");
  for (const char8_t* formula : kDingWeiFormulas) {
    field1 += '#';
    field1 += Gbk(formula);
  }

  const std::string field2 = Gbk(u8"后二|90|4|5|#2D917-9A3GEC+2C#76420*02C52086*D6G0");

  std::string field6;
  const std::string parts[] = {
      Gbk(u8"币安比特币分分彩"),
      Gbk(u8"DJ6*G02HFDBJ/4EF816420*6G022086*6G02"),
      Gbk(u8"8409343"),
      Gbk(u8"10"),
      Gbk(u8"岚栖"),
      Gbk(u8"对"),
      Gbk(u8"计划仅供参考，软件客服QQ：") + kServiceContactNumber,
      Gbk(u8"错"),
      Gbk(u8"准备..."),
  };
  // Field 6 is the configuration record, its nine parts joined by "|".
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) field6 += '|';
    field6 += parts[i];
  }

  const std::string* texts[kSettingsFieldCount] = {&field1, &field2, nullptr, nullptr, nullptr, &field6};
  for (int i = 0; i < kSettingsFieldCount; ++i) {
    if (texts[i] == nullptr) continue;
    // A text longer than the field is cut at the field width.
    const std::size_t n = std::min(texts[i]->size(), static_cast<std::size_t>(kSettingsFieldWidth));
    std::memcpy(record + 4 + static_cast<std::size_t>(i) * kSettingsFieldWidth, texts[i]->data(), n);
  }
  return image;
}

}  // namespace

const std::string& SettingsOpenFailedText() { return Gbk(u8"配置文件打开失败！"); }

const std::string& InitialSettingsImage() {
  // Built on first use and shared by every later call.
  static const std::string image = BuildInitialImage();
  return image;
}

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::Create(const std::filesystem::path& path) {
  NativeFile file = NativeFile::CreateNew(path);
  if (!file.ok()) return false;
  const std::string& image = InitialSettingsImage();
  bool ok = file.WriteAt(image.data(), image.size(), 0);
  // A failed close also fails the creation.
  if (!file.Close()) ok = false;
  if (!ok) {
    // A partial image would make every later start fail to open the file
    // without ever creating it again.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return ok;
}

void SettingsStore::Close() {
  file_.Close();
  // With no records and no fields, AddressableField finds nothing, so reads return empty and
  // writes fail until the next successful Open.
  record_count_ = 0;
  record_length_ = 0;
  data_start_ = 0;
  current_record_ = 0;
  header_.clear();
  fields_.clear();
}

namespace {

// Why a file could not be opened or created, from the system's error number.
std::string SystemProblem(int error, bool creating) {
  // The `creating` flag picks wording about the folder for a missing path or denied permission.
  switch (error) {
    case ENOENT:
      return creating ? Gbk(u8"所在文件夹不存在") : Gbk(u8"文件不存在");
    case ENOTDIR:
      return Gbk(u8"路径中有一段不是文件夹");
    case EISDIR:
      return Gbk(u8"这是一个文件夹，不是文件");
    case EACCES:
    case EPERM:
      return creating ? Gbk(u8"没有在该文件夹中建立文件的权限") : Gbk(u8"没有读写此文件的权限");
    case EROFS:
      return Gbk(u8"文件系统只读");
    case ENXIO:
      return Gbk(u8"不是普通文件（设备或命名管道）");
    default:
      return Gbk(u8"系统错误：") + std::strerror(error);
  }
}

std::string NotRegularProblem(FileFault fault) {
  switch (fault) {
    case FileFault::kFolder:
      return Gbk(u8"这是一个文件夹，不是文件");
    case FileFault::kPipe:
      return Gbk(u8"不是普通文件（命名管道）");
    case FileFault::kSocket:
      return Gbk(u8"不是普通文件（套接字）");
    case FileFault::kDevice:
      return Gbk(u8"不是普通文件（设备）");
    default:
      return Gbk(u8"不是普通文件");
  }
}

// Opens without blocking (a named pipe would wait for a writer) and checks
// the open file itself, not the path, so that nothing can swap it between.
NativeFile OpenRegular(const std::filesystem::path& path, std::int64_t* size, std::string* problem) {
  RegularFile file = RegularFile::Open(path, RegularFile::Mode::kReadWrite);
  if (!file.ok()) {
    const FileProblem& why = file.problem();
    *problem = why.error != 0 ? SystemProblem(why.error, false) : NotRegularProblem(why.fault);
    return {};
  }
  *size = static_cast<std::int64_t>(file.size());
  // The handle that was checked is the one returned, along with its size.
  return file.Release();
}

std::string NotSettingsProblem(const char8_t* why) { return Gbk(u8"不是配置文件（") + Gbk(why) + Gbk(u8"）"); }

// The texts of the initial image's fields, in field order.
const std::vector<std::string>& InitialFieldTexts() {
  // Taken from the built image, so each text is what the image holds: cut to the field width and
  // ending at its first NUL. Fields without a text give the empty string.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    const std::string& image = InitialSettingsImage();
    for (int i = 0; i < kSettingsFieldCount; ++i) {
      std::string field = image.substr(kSettingsDataStart + 4 + static_cast<std::size_t>(i) * kSettingsFieldWidth,
                                       kSettingsFieldWidth);
      const std::size_t nul = field.find('\0');
      if (nul != std::string::npos) field.resize(nul);
      out.push_back(std::move(field));
    }
    return out;
  }();
  return texts;
}

// Copies the open file byte for byte to the first free name of
// "<path>.damaged", "<path>.damaged.1", ...; never replaces a file.
bool WriteDamagedCopy(const NativeFile& file, std::int64_t size, const std::filesystem::path& path,
                      std::filesystem::path* copy, std::string* problem) {
  constexpr int kMostCopies = 1000;
  NativeFile out;
  std::filesystem::path name;
  // An existing name (EEXIST) moves on to the next number; any other failure to create stops at
  // once.
  for (int n = 0; n < kMostCopies && !out.ok(); ++n) {
    name = path;
    name += n == 0 ? std::string(".damaged") : ".damaged." + std::to_string(n);
    out = NativeFile::CreateNew(name);
    if (!out.ok() && errno != EEXIST) {
      *problem = Gbk(u8"无法保存损坏文件的副本（") + SystemProblem(errno, true) + Gbk(u8"），文件未修复");
      return false;
    }
  }
  if (!out.ok()) {
    *problem = Gbk(u8"损坏文件的副本已太多，文件未修复");
    return false;
  }
  std::vector<unsigned char> chunk(64 * 1024);
  bool ok = true;
  int error = 0;
  // Each chunk is read and written at the same offset, so the copy matches byte for byte; the loop
  // ends at the first failed step, and that step's errno is kept for the message.
  for (std::int64_t at = 0; ok && at < size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(size - at, static_cast<std::int64_t>(chunk.size())));
    ok = file.ReadAt(chunk.data(), n, at) && out.WriteAt(chunk.data(), n, at);
    if (!ok) error = errno;
    at += static_cast<std::int64_t>(n);
  }
  if (ok && !out.Sync()) {
    ok = false;
    error = errno;
  }
  // The copy counts as kept only after both Sync and Close succeed.
  if (!out.Close() && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::error_code ignored;
    // A partial copy is removed; a failed removal is ignored.
    std::filesystem::remove(name, ignored);
    *problem = Gbk(u8"无法保存损坏文件的副本（") + SystemProblem(error, true) + Gbk(u8"），文件未修复");
    return false;
  }
  *copy = name;
  return true;
}

}  // namespace

// Fills `layout` only when every check passes; otherwise it sets `problem` and leaves `layout`
// untouched.
bool SettingsStore::ReadLayout(const NativeFile& file, std::int64_t file_size, Layout* layout, std::string* problem) {
  // 1. Header.
  std::vector<unsigned char> header(kSettingsHeaderSize);
  if (!file.ReadAt(header.data(), header.size(), 0)) {
    *problem = NotSettingsProblem(u8"文件头不完整");
    return false;
  }
  if (std::memcmp(header.data() + kMagicAt, "WEDB", 4) != 0) {
    *problem = NotSettingsProblem(u8"文件头的标记不是 WEDB");
    return false;
  }
  // Versions up to kSettingsFormatVersion are accepted; only a newer one is refused.
  if (GetU32(header.data() + kVersionAt) > kSettingsFormatVersion) {
    *problem = NotSettingsProblem(u8"格式版本高于本程序所知");
    return false;
  }
  const std::int32_t record_count = GetI32(header.data() + kRecordCountAt);
  const std::int32_t record_length = GetI32(header.data() + kRecordLengthAt);
  // A positive record length is needed because Open divides by it to count whole records.
  if (record_length <= 0 || record_count < 0 || GetI32(header.data() + kUnchangedValueAt) <= 0) {
    *problem = NotSettingsProblem(u8"文件头的数值无效");
    return false;
  }

  // 2. Field table. The count is checked against what the file holds before
  // anything is allocated for it.
  const auto bad_table = [problem] {
    *problem = NotSettingsProblem(u8"字段表不完整或无效");
    return false;
  };
  unsigned char count_bytes[4];
  if (!file.ReadAt(count_bytes, sizeof count_bytes, kFieldCountAt)) return bad_table();
  const std::int32_t field_count = GetI32(count_bytes);
  if (field_count < 0) return bad_table();
  // Computed in 64 bits, so even the largest count times the descriptor size cannot overflow. A
  // count the file cannot hold (say 1,000,000 descriptors in a 4 KB file) is refused before the
  // vector is sized.
  const std::int64_t table_size = static_cast<std::int64_t>(field_count) * kSettingsFieldDescriptorSize;
  const std::int64_t data_start = static_cast<std::int64_t>(kFieldTableAt) + table_size;
  if (data_start > file_size) return bad_table();
  std::vector<unsigned char> table(static_cast<std::size_t>(table_size));
  if (table_size > 0 && !file.ReadAt(table.data(), table.size(), kFieldTableAt)) return bad_table();

  std::vector<FieldDescriptor> fields(static_cast<std::size_t>(field_count));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const unsigned char* d = table.data() + i * kSettingsFieldDescriptorSize;
    const auto* name_end = static_cast<const unsigned char*>(std::memchr(d, 0, kNameNulWithin));
    if (name_end == nullptr) return bad_table();
    FieldDescriptor& f = fields[i];
    f.name.assign(reinterpret_cast<const char*>(d), static_cast<std::size_t>(name_end - d));
    f.type = GetI32(d + kTypeAt);
    f.offset = GetI32(d + kOffsetAt);
    f.width = GetI32(d + kWidthAt);
    // Every descriptor needs a non-negative offset and a known type, and a text field needs a
    // positive width. Only the first kSettingsFieldCount fields, the ones AddressableField can
    // reach, must also lie inside the record.
    if (f.offset < 0 || f.type < kLowestType || f.type > kHighestType) return bad_table();
    if (f.type == kSettingsTextFieldType && f.width <= 0) return bad_table();
    // A text field the store addresses must lie inside the record, so that
    // no read or write reaches into the next record or past the file.
    if (i < static_cast<std::size_t>(kSettingsFieldCount) && f.type == kSettingsTextFieldType &&
        static_cast<std::int64_t>(f.offset) + f.width > record_length) {
      return bad_table();
    }
  }
  layout->header = std::move(header);
  layout->fields = std::move(fields);
  layout->record_count = record_count;
  layout->record_length = record_length;
  layout->data_start = data_start;
  return true;
}

bool SettingsStore::Open(const std::filesystem::path& path, DamagedCopy copy) {
  // Closing first means a failed open leaves the store closed, with problem_ telling why.
  Close();
  problem_.clear();
  damaged_copy_.clear();
  std::int64_t file_size = 0;
  NativeFile file = OpenRegular(path, &file_size, &problem_);
  if (!file.ok()) return false;

  Layout layout;
  if (!ReadLayout(file, file_size, &layout, &problem_)) return false;

  // 3. A file with fewer whole records than it states was cut short: it is
  // kept as it is beside itself, then given the records it needs.
  std::int32_t count = layout.record_count;
  const std::int64_t length = layout.record_length;
  // For example, 2,500 bytes after the table with a 1,000-byte record give 2 whole records; a
  // stated count of 3 then means the file was cut.
  const std::int64_t whole_records = (file_size - layout.data_start) / length;
  if (whole_records < count) {
    std::filesystem::path kept;
    // Under kKeep, a copy that cannot be made stops the repair with the file untouched; otherwise
    // the repair goes on without a copy.
    if (copy == DamagedCopy::kKeep && !WriteDamagedCopy(file, file_size, path, &kept, &problem_)) return false;
    const std::int64_t cut_at = layout.data_start + whole_records * length;
    const std::int64_t rest = file_size - cut_at;
    // A record is completed only when it has a sensible size: a header
    // stating a huge record length is not made to fill the disk.
    const bool complete_one = (rest > 0 || whole_records == 0) && length <= kMostCompletedRecordLength;
    count = static_cast<std::int32_t>(whole_records + (complete_one ? 1 : 0));
    const auto failed_repair = [this] {
      problem_ = Gbk(u8"修复损坏的文件时写入失败（") + SystemProblem(errno, false) + Gbk(u8"）");
      return false;
    };
    if (complete_one) {
      std::string present(static_cast<std::size_t>(rest), '\0');
      if (rest > 0 && !file.ReadAt(present.data(), present.size(), cut_at)) return failed_repair();
      std::vector<SettingsFieldSlot> slots;
      for (const FieldDescriptor& f : layout.fields) slots.push_back({f.type, f.offset, f.width});
      // The initial texts are matched by descriptor index, as CompletedRecord takes
      // initial_texts[i] for fields[i].
      const std::string record = CompletedRecord(present, layout.record_length, slots, InitialFieldTexts());
      if (!file.WriteAt(record.data(), record.size(), cut_at)) return failed_repair();
    }
    unsigned char count_out[4];
    PutI32(count_out, count);
    // The count is rewritten, then the file is truncated to exactly that many records, which drops
    // a cut tail that was not completed.
    if (!file.WriteAt(count_out, sizeof count_out, kRecordCountAt)) return failed_repair();
    const std::int64_t new_size = layout.data_start + static_cast<std::int64_t>(count) * length;
    if (!file.Truncate(new_size)) return failed_repair();
    // The header kept in memory gets the new count too.
    PutI32(layout.header.data() + kRecordCountAt, count);
    // Empty when no copy was asked for.
    damaged_copy_ = kept;
  }

  // 4. Record 0 is current.
  file_ = std::move(file);
  record_count_ = count;
  record_length_ = layout.record_length;
  data_start_ = layout.data_start;
  current_record_ = 0;
  header_ = std::move(layout.header);
  fields_ = std::move(layout.fields);
  return true;
}

// Returns the empty text when the path holds, or can be given, a file whose layout ReadLayout
// accepts; a missing file is created from the initial image. A file cut short still passes here,
// since the record count is not compared with the size and nothing is repaired.
std::string SettingsStore::UsableProblem(const std::filesystem::path& path) {
  NativeFile created = NativeFile::CreateNew(path);
  if (created.ok()) {
    const std::string& image = InitialSettingsImage();
    bool ok = created.WriteAt(image.data(), image.size(), 0);
    // Saved before Close, which may change errno.
    const int error = errno;
    if (!created.Close()) ok = false;
    if (!ok) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return Gbk(u8"无法写入新的配置文件（") + SystemProblem(error, true) + Gbk(u8"）");
    }
  } else if (errno != EEXIST) {
    return SystemProblem(errno, true);
  }
  // A file that already existed (EEXIST) reaches these checks too.
  std::string problem;
  std::int64_t size = 0;
  const NativeFile file = OpenRegular(path, &size, &problem);
  if (!file.ok()) return problem;
  Layout layout;
  // The result is not needed, because `problem` stays empty when the layout is accepted.
  ReadLayout(file, size, &layout, &problem);
  return problem;
}

void SettingsStore::GoToFirstRecord() { current_record_ = 0; }

const SettingsStore::FieldDescriptor* SettingsStore::AddressableField(int field, std::int64_t* position) const {
  if (!file_.ok() || current_record_ < 0 || current_record_ >= record_count_) return nullptr;
  // Fields are numbered from 1; for example, field 1 of record 0 lies at data_start_ plus its
  // descriptor's offset.
  if (field < 1 || field > kSettingsFieldCount || static_cast<std::size_t>(field) > fields_.size()) return nullptr;
  const FieldDescriptor& f = fields_[static_cast<std::size_t>(field - 1)];
  // Only text fields are read or written.
  if (f.type != kSettingsTextFieldType) return nullptr;
  *position = data_start_ + current_record_ * record_length_ + f.offset;
  return &f;
}

std::string SettingsStore::ReadField(int field) const {
  std::int64_t position = 0;
  const FieldDescriptor* f = AddressableField(field, &position);
  if (f == nullptr) return {};
  std::string bytes(static_cast<std::size_t>(f->width), '\0');
  // A failed read returns the empty text, the same as an empty field.
  if (!file_.ReadAt(bytes.data(), bytes.size(), position)) return {};
  const std::size_t nul = bytes.find('\0');
  // The text ends at the first NUL; a field without one gives all of its width bytes.
  if (nul != std::string::npos) bytes.resize(nul);
  return bytes;
}

bool SettingsStore::WriteField(int field, std::string_view text) {
  std::int64_t position = 0;
  const FieldDescriptor* f = AddressableField(field, &position);
  if (f == nullptr) return false;
  std::string bytes(text.substr(0, static_cast<std::size_t>(f->width)));
  // Cut to the width or padded with NULs, so no byte of the field's earlier text stays behind.
  bytes.resize(static_cast<std::size_t>(f->width), '\0');
  return file_.WriteAt(bytes.data(), bytes.size(), position);
}

}  // namespace lt
