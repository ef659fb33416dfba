// glibc's iconv conversion, the reference the GBK codec is checked and
// measured against: bytes it cannot convert become one "?" each, as the
// conversion the codec replaced did. Linux only.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace lt::test {

class IconvReference {
 public:
  IconvReference(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvReference() {
    if (ok()) iconv_close(cd_);
  }
  IconvReference(const IconvReference&) = delete;
  IconvReference& operator=(const IconvReference&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string Run(std::string_view in) {
    std::string out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 4 + 16);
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
        continue;
      }
      if (used == out.size()) out.resize(out.size() * 2);
      out[used++] = '?';  // EILSEQ or EINVAL: one byte replaced
      ++src;
      --src_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace lt::test
