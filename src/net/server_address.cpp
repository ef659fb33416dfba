/*
 * Checks a run-time base address in a fixed order: first every character, then the scheme, then
 * the authority between the scheme and the first "/" (user part, host, port); the first failing
 * check gives the sentence returned. The two slash helpers only change the end of the text and do
 * not check it.
 */
#include "net/server_address.h"

#include "base/ascii_case.h"
#include "base/conversions.h"

namespace lt {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string ServerAddressProblem(std::string_view url, AddressSchemes schemes) {
  if (url.empty()) return "the address is empty";
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return "the address holds a control character";
    if (c == ' ') return "the address holds a blank";
    if (c == '?' || c == '#') return "the address holds a query or fragment (\"?\" or \"#\")";
  }
  std::size_t rest = 0;
  if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    if (schemes == AddressSchemes::kHttpOnly) return "this server is reached over plain http:// only";
    rest = 8;
  } else {
    return schemes == AddressSchemes::kHttpOnly ? "the address must start with http://"
                                                : "the address must start with http:// or https://";
  }
  const std::string_view authority = url.substr(rest, url.find('/', rest) - rest);
  if (authority.find('@') != std::string_view::npos) return "the address holds a user name (\"@\")";
  // A bracketed IPv6 host keeps its colons.
  const std::size_t host_end =
      authority.starts_with('[') ? authority.find(']') : authority.find(':');
  if (authority.starts_with('[') && host_end == std::string_view::npos) {
    return "the address has an unclosed \"[\" in its host";
  }
  // A bracketed host keeps its "]": for "[::1]:8080" host_end is 4 and host is "[::1]", leaving
  // ":8080".
  const std::string_view host = authority.substr(0, host_end == std::string_view::npos
                                                        ? authority.size()
                                                        : host_end + (authority.starts_with('[') ? 1 : 0));
  if (host.empty() || host == "[]") return "the address has no host";
  const std::string_view after_host = authority.substr(host.size());
  if (!after_host.empty()) {
    // Only reached by a bracketed host, as in "[::1]x"; an unbracketed host ends at ":" or at the
    // authority's end.
    if (after_host[0] != ':') return "the address has text after its host";
    const std::string_view port = after_host.substr(1);
    // The length limit keeps stoi within int, so a zero-padded "000080" is refused though its
    // value fits.
    if (!AllDigits(port) || port.size() > 5) return "the address has a port that is not a number";
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return "the address has a port outside 1-65535";
  }
  return {};
}

std::string WithoutTrailingSlash(std::string_view url) {
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

std::string WithTrailingSlash(std::string_view url) { return WithoutTrailingSlash(url) + "/"; }

}  // namespace lt
