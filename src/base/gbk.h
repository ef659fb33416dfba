// Conversion between the system's GBK byte strings and Unicode (UTF-8), used
// only at the boundary to the window toolkit, the terminal and source files.
// The codec is GB18030, a superset of GBK, so nothing a user types is lost.
#pragma once

#include <string>
#include <string_view>

namespace lt {

std::string GbkFromUtf8(std::string_view utf8);
std::string Utf8FromGbk(std::string_view gbk);

// The system's own texts are written in the sources as UTF-8 literals and
// converted here, once each; the returned reference stays valid for the
// program's lifetime. Thread safe. Hoist the result out of hot loops.
const std::string& Gbk(std::string_view utf8_literal);
inline const std::string& Gbk(std::u8string_view utf8_literal) {
  return Gbk(std::string_view(reinterpret_cast<const char*>(utf8_literal.data()), utf8_literal.size()));
}

}  // namespace lt
