// Server base addresses given at run time (the program's command line,
// plan-cli): what makes one unusable, and the two forms the callers append
// their request paths to.
#pragma once

#include <string>
#include <string_view>

namespace lt {

enum class AddressSchemes {
  kHttpOrHttps,  // the draw data service (its reads go through libcurl's URL handling)
  kHttpOnly,     // the announcement servers (the request routine speaks plain HTTP)
};

// Empty when `url` can serve as a base address; otherwise a short English
// sentence saying what is wrong. A base address is "http://" or "https://"
// (either case; https only with kHttpOrHttps), then a host of at least one
// character without "@", an optional ":" port of 1 to 65535, then an optional
// path. It holds no control character, no blank, no "?" and no "#": the
// callers append their own path and query to it.
std::string ServerAddressProblem(std::string_view url, AddressSchemes schemes);

// The address without trailing "/" (the draw service's requests append
// "/api?lottery=...").
std::string WithoutTrailingSlash(std::string_view url);
// The address ending with exactly one "/" (the announcement requests append
// "scbz.txt").
std::string WithTrailingSlash(std::string_view url);

}  // namespace lt
