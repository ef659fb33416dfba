// GBK <-> UTF-8 through iconv's GB18030 codec. Bytes that cannot be
// converted (broken UTF-8, broken or truncated GBK) are replaced one by one
// with "?" and the conversion goes on; nothing is ever dropped silently and
// nothing fails.
#include "base/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace lt {

namespace {

// One conversion descriptor per thread and direction: iconv descriptors keep
// state and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Run(std::string_view in) {
    std::string out;
    if (in.empty()) return out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      out.assign(in);  // codec missing: hand the bytes through unchanged
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t used = 0;
    while (src_left > 0) {
      char* dst = out.data() + used;
      std::size_t dst_left = out.size() - used;
      const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      used = out.size() - dst_left;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
      } else {
        // EILSEQ (invalid sequence) or EINVAL (cut off at the end): replace
        // one byte and carry on after it.
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        ++src;
        --src_left;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    // Flush any pending shift sequence (none for these codecs, but harmless).
    for (;;) {
      char* dst = out.data() + used;
      std::size_t dst_left = out.size() - used;
      const std::size_t rc = iconv(cd_, nullptr, nullptr, &dst, &dst_left);
      used = out.size() - dst_left;
      if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
      out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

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

std::string GbkFromUtf8(std::string_view utf8) {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.Run(utf8);
}

std::string Utf8FromGbk(std::string_view gbk) {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.Run(gbk);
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
