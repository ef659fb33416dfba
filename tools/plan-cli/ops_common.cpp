// Hex transport of byte strings, request fields and the batch loop.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "base/file_name.h"
#include "feed/file_bytes.h"
#include "ops.h"

namespace lt {
namespace {

// -1 marks any character outside the three digit ranges. Both cases of a-f count, so HexDecode
// accepts upper case although HexEncode writes lower case.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

nlohmann::json ErrorAnswer(const std::string& message) { return nlohmann::json{{"error", message}}; }

}  // namespace

// Each byte becomes two characters, high nibble first. The cast to unsigned char keeps bytes above
// 0x7F from indexing kDigits with a negative value. Example: byte 0xB0 gives "b0", and an empty
// input gives an empty text.
std::string HexEncode(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

bool HexDecode(std::string_view hex, std::string* bytes) {
  // An odd length is refused before *bytes is cleared, so the old content stays. A bad digit
  // partway through leaves the pairs decoded so far in *bytes. Example: "4A" and "4a" both give
  // the single byte 0x4A.
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  bytes->reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexValue(hex[i]);
    const int lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::string HexField(const nlohmann::json& request, const char* name) {
  const auto it = request.find(name);
  if (it == request.end()) throw OpError(std::string("missing field '") + name + "'");
  if (!it->is_string()) throw OpError(std::string("field '") + name + "' must be a hex string");
  std::string bytes;
  if (!HexDecode(it->get_ref<const std::string&>(), &bytes)) {
    throw OpError(std::string("field '") + name + "' is not valid hex");
  }
  return bytes;
}

int IntField(const nlohmann::json& request, const char* name, int min, int max) {
  const auto it = request.find(name);
  if (it == request.end()) throw OpError(std::string("missing field '") + name + "'");
  if (!it->is_number()) throw OpError(std::string("field '") + name + "' must be a number");
  // The number is truncated toward zero first and only then checked against the range. Example:
  // 2.9 gives 2 and -0.5 gives 0; with min 0, -1.2 truncates to -1 and is refused.
  const double value = std::trunc(it->get<double>());
  if (!(value >= min && value <= max)) {
    throw OpError(std::string("field '") + name + "' must lie between " + std::to_string(min) + " and " +
                  std::to_string(max));
  }
  return static_cast<int>(value);
}

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* problem) {
  // Opened without blocking and checked on the open file, so a named pipe or
  // a device is refused at once instead of waiting for a writer.
  FileProblem why;
  // No practical size limit is passed to ReadFileBytes; a kTooLarge result falls out of the switch
  // to the message after it.
  switch (ReadFileBytes(path, std::numeric_limits<std::uintmax_t>::max(), bytes, &why)) {
    case FileReadStatus::kRead:
      return true;
    case FileReadStatus::kTooLarge:
      break;
    case FileReadStatus::kCannotRead:
      *problem = "cannot read " + FileNameBytes(path) + ": " + why.English();
      return false;
  }
  *problem = "cannot read " + FileNameBytes(path) + ": too large";
  return false;
}

// Each input line gets exactly one output line. A JSON syntax error, a non-object, a missing or
// non-string op, an unknown op and any exception from the handler all become {"error": ...}. The
// flush after each line lets a caller on a pipe read one answer before it sends the next request.
int RunBatch(const OpTable& ops, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    // A trailing CR is dropped, so lines ending in CRLF are handled like lines ending in LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    nlohmann::json answer;
    try {
      const nlohmann::json request = nlohmann::json::parse(line);
      if (!request.is_object()) throw OpError("request must be a JSON object");
      const auto op = request.find("op");
      if (op == request.end() || !op->is_string()) throw OpError("missing field 'op'");
      const auto handler = ops.find(op->get_ref<const std::string&>());
      if (handler == ops.end()) throw OpError("unknown op '" + op->get<std::string>() + "'");
      answer = handler->second(request);
    } catch (const nlohmann::json::parse_error&) {
      answer = ErrorAnswer("malformed JSON line");
    } catch (const std::exception& e) {
      answer = ErrorAnswer(e.what());
    }
    // Messages may quote bytes of the request; never fail on bad UTF-8.
    out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
  }
  // Always 0, whatever the individual lines answered.
  return 0;
}

}  // namespace lt
