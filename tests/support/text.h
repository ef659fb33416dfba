// Text helpers of the tests: expectations are written in UTF-8 and compared
// with the system's GBK texts.
#pragma once

#include <string>
#include <string_view>

#include "base/gbk.h"

namespace lt::test {

// The GBK text of a UTF-8 text.
inline std::string G(std::string_view utf8) { return lt::GbkFromUtf8(utf8); }
inline std::string G(std::u8string_view utf8) {
  return lt::GbkFromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}
// The UTF-8 text of a GBK text.
inline std::string U(std::string_view gbk) { return lt::Utf8FromGbk(gbk); }

}  // namespace lt::test
