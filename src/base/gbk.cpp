// GBK <-> UTF-8 through a table-driven GB18030 codec (base/gb18030_tables.h)
// that gives the same bytes as glibc's iconv on every platform. Bytes that
// cannot be converted (broken UTF-8, broken or truncated GBK, characters the
// codec has no code for) are replaced one by one with "?" and the conversion
// goes on after that byte; nothing is ever dropped silently and nothing fails.
#include "base/gbk.h"

#include "base/gb18030_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace lt {

namespace {

using gb18030::Tables;

// Length of the valid UTF-8 sequence at p (1..4), with its code point in
// *cp; 0 when the bytes there are not one: a stray or missing continuation
// byte, an overlong form, a surrogate, a code point above U+10FFFF or a
// sequence cut off by the end of the text.
int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* cp) {
  const unsigned b0 = p[0];
  const auto continuation = [&](std::ptrdiff_t k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 < 0xE0) {
    if (!continuation(1)) return 0;
    *cp = (b0 & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return 2;
  }
  if (b0 >= 0xE0 && b0 < 0xF0) {
    if (!continuation(1) || !continuation(2)) return 0;
    const char32_t c = (b0 & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *cp = c;
    return 3;
  }
  if (b0 >= 0xF0 && b0 < 0xF8) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    const char32_t c = (b0 & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    if (c < 0x10000 || c > gb18030::kLastCodePoint) return 0;
    *cp = c;
    return 4;
  }
  return 0;
}

char* PutUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | cp >> 6);
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | cp >> 12);
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | cp >> 18);
    *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

char* PutFourByte(std::uint32_t index, char* out) {
  out[3] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  out[2] = static_cast<char>(0x81 + index % 126);
  index /= 126;
  out[1] = static_cast<char>(0x30 + index % 10);
  out[0] = static_cast<char>(0x81 + index / 10);
  return out + 4;
}

// Writes the GB18030 code of cp (not ASCII); false when it has none.
bool PutGb18030(const Tables& tables, char32_t cp, char*& out) {
  if (cp < 0x10000) {
    const std::uint32_t code = gb18030::BmpCode(tables, cp);
    if (code == 0) return false;
    if (code & gb18030::kFourByte) {
      out = PutFourByte(code & ~gb18030::kFourByte, out);
    } else {
      *out++ = static_cast<char>(code >> 8);
      *out++ = static_cast<char>(code & 0xFF);
    }
    return true;
  }
  const auto& two_byte = tables.supplementary_two_byte;
  const auto it = std::lower_bound(two_byte.begin(), two_byte.end(), std::make_pair(cp, std::uint16_t{0}));
  if (it != two_byte.end() && it->first == cp) {
    *out++ = static_cast<char>(it->second >> 8);
    *out++ = static_cast<char>(it->second & 0xFF);
  } else {
    out = PutFourByte(gb18030::kSupplementaryFirstIndex + (cp - 0x10000), out);
  }
  return true;
}

// Length of the valid GB18030 code at p (1, 2 or 4) with its code point in
// *cp; 0 when the bytes there are not one, also when cut off by the end.
int DecodeGb18030(const Tables& tables, const unsigned char* p, const unsigned char* end, char32_t* cp) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  if (b0 == 0x80 || b0 == 0xFF || end - p < 2) return 0;
  const unsigned b1 = p[1];
  if (b1 >= 0x40 && b1 <= 0xFE && b1 != 0x7F) {
    *cp = gb18030::kTwoByteCodePoints[gb18030::TwoByteIndex(b0, b1)];
    return 2;
  }
  if (b1 < 0x30 || b1 > 0x39 || end - p < 4) return 0;
  const unsigned b2 = p[2];
  const unsigned b3 = p[3];
  if (b2 < 0x81 || b2 > 0xFE || b3 < 0x30 || b3 > 0x39) return 0;
  const std::uint32_t index = gb18030::FourByteIndex(b0, b1, b2, b3);
  if (index < gb18030::kBmpFourByteCount) {
    const char32_t c = gb18030::BmpOfFourByte(tables, index);
    if (c == 0) return 0;
    *cp = c;
    return 4;
  }
  const std::uint32_t offset = index - gb18030::kSupplementaryFirstIndex;
  if (index < gb18030::kSupplementaryFirstIndex || offset > gb18030::kLastCodePoint - 0x10000) return 0;
  *cp = 0x10000 + offset;
  return 4;
}

struct CachedText {
  std::string key;
  std::string value;
};

struct GbkCache {
  std::mutex mutex;
  // Keys view the key stored in their own entry, so lookups need no copy.
  std::unordered_map<std::string_view, std::unique_ptr<CachedText>> entries;
};

GbkCache& Cache() {
  // Never destroyed: references handed out stay valid until the process ends,
  // also inside other static destructors.
  static GbkCache* cache = new GbkCache;
  return *cache;
}

}  // namespace

// Both directions write at most two bytes per input byte: a UTF-8
// character of n bytes has a code of at most 4 <= 2n bytes, a GB18030 code
// of n bytes a UTF-8 form of at most 4 <= 2n bytes, and "?" stands for one.
std::string GbkFromUtf8(std::string_view utf8) {
  std::string out(utf8.size() * 2, '\0');
  const Tables& tables = gb18030::GetTables();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  char* o = out.data();
  while (p < end) {
    if (*p < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
    }
    char32_t cp = 0;
    const int length = DecodeUtf8(p, end, &cp);
    if (length > 0 && PutGb18030(tables, cp, o)) {
      p += length;
    } else {
      *o++ = '?';
      ++p;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

std::string Utf8FromGbk(std::string_view gbk) {
  std::string out(gbk.size() * 2, '\0');
  const Tables& tables = gb18030::GetTables();
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const auto* end = p + gbk.size();
  char* o = out.data();
  while (p < end) {
    if (*p < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
    }
    char32_t cp = 0;
    const int length = DecodeGb18030(tables, p, end, &cp);
    if (length > 0) {
      o = PutUtf8(cp, o);
      p += length;
    } else {
      *o++ = '?';
      ++p;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

const std::string& Gbk(std::string_view utf8_literal) {
  GbkCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.entries.find(utf8_literal);
  if (it != cache.entries.end()) return it->second->value;
  auto entry = std::make_unique<CachedText>();
  entry->key.assign(utf8_literal);
  entry->value = GbkFromUtf8(utf8_literal);
  const std::string_view key = entry->key;
  const std::string& value = entry->value;
  cache.entries.emplace(key, std::move(entry));
  return value;
}

}  // namespace lt
