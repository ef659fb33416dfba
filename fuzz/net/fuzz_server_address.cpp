// Feeds arbitrary text to the check of server base addresses given at run
// time and checks what an accepted address promises its callers: the scheme,
// no character that would break the request line, a host and a port in
// range, and that both trailing-slash forms stay acceptable addresses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/conversions.h"
#include "net/server_address.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lt::ToLowerCase(std::string(text.substr(0, prefix.size()))) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const lt::AddressSchemes schemes =
      (data[0] & 1) != 0 ? lt::AddressSchemes::kHttpOnly : lt::AddressSchemes::kHttpOrHttps;
  const std::string_view url(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string problem = lt::ServerAddressProblem(url, schemes);
  const std::string other = lt::ServerAddressProblem(
      url, schemes == lt::AddressSchemes::kHttpOnly ? lt::AddressSchemes::kHttpOrHttps : lt::AddressSchemes::kHttpOnly);
  // Plain http addresses are judged alike under both schemes; an https one
  // only under the wider one.
  if (StartsWithNoCase(url, "http://")) Check(problem.empty() == other.empty());
  if (!problem.empty()) return 0;

  const bool https = StartsWithNoCase(url, "https://");
  Check(StartsWithNoCase(url, "http://") || https);
  Check(!https || schemes == lt::AddressSchemes::kHttpOrHttps);
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    Check(byte >= 0x20 && byte != 0x7f && c != ' ' && c != '?' && c != '#');
  }
  const std::size_t start = https ? 8 : 7;
  const std::string_view authority = url.substr(start, url.find('/', start) - start);
  Check(!authority.empty() && authority.find('@') == std::string_view::npos);
  const bool bracketed = authority.starts_with('[');
  const std::size_t colon = bracketed ? authority.find("]:") : authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + (bracketed ? 2 : 1));
    Check(!port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos);
    const int number = std::stoi(std::string(port));
    Check(number >= 1 && number <= 65535);
    Check(colon > (bracketed ? 1U : 0U));  // a host before the port
  }

  const std::string bare = lt::WithoutTrailingSlash(url);
  const std::string slashed = lt::WithTrailingSlash(url);
  Check(!bare.ends_with('/') && slashed == bare + "/");
  Check(std::string_view(url).starts_with(bare));
  Check(lt::ServerAddressProblem(bare, schemes).empty());
  Check(lt::ServerAddressProblem(slashed, schemes).empty());
  Check(lt::ServerAddressProblem(slashed + "scbz.txt", schemes).empty());
  return 0;
}
