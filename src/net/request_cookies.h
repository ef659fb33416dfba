// The in-memory cookie store of the server link: cookies set in a response
// are sent back on later requests to the host that answered (and, with a
// Domain attribute that covers that host, to the hosts of that domain). The
// request routine owns one; nothing is written to disk.
#pragma once

#include <cstddef>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// The time of a cookie's Expires date (the date algorithm of RFC 6265,
// section 5.1.1: RFC 1123, RFC 850 and asctime forms alike, the time taken as
// UTC), or nullopt when the text holds no valid date.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

// The raw response header block (status line, header lines and the closing
// blank line, each ending with "\r\n") is read into a buffer of this size,
// its terminating zero included: a longer block stores no cookie.
inline constexpr std::size_t kResponseHeaderBufferSize = 1024;

// At most this many cookies are kept per domain (a host for host-only
// cookies); a new one beyond it replaces the oldest of that domain.
inline constexpr std::size_t kMaxCookiesPerHost = 50;

class CookieStore {
 public:
  // Stores the cookies of every "Set-Cookie:" line of a raw response header
  // block received from `host`: the lower-case host of the URL of the
  // request that this very response answered (after a redirect, the host
  // redirected to, not the one first asked).
  // The text after "Set-Cookie: " is split at its first "=" into the name and
  // the data; a line without "=" gives a cookie with an empty name whose data
  // is the whole rest. The data's first ";" ends the value; the attributes
  // after it are read for Path, Domain, Expires, Max-Age and Secure. A block
  // of kResponseHeaderBufferSize bytes or more stores nothing.
  //
  // Domain (RFC 6265 section 5.3): without one the cookie is host-only, sent
  // to `host` alone. A Domain (leading dot dropped, any case) that is `host`
  // or a parent domain of it ("example.com" for "ann.example.com") makes it
  // a domain cookie, sent to that domain and every host under it; one with
  // no dot inside counts only when it is `host` itself (then host-only). A
  // Domain that does not cover `host` drops the cookie. A host that is an IP
  // address always stores host-only cookies (a Domain other than the
  // address itself drops them).
  void StoreFromRawHeaders(std::string_view host, std::string_view raw_headers,
                           std::time_t now = std::time(nullptr));

  // The value of the Cookie header for a request to `host` asking for `path`
  // (query allowed): "name=value" pairs, or the bare value of a cookie without
  // a name, joined with "; ", longer paths first. Empty when nothing applies.
  std::string CookieHeaderValue(std::string_view host, std::string_view path,
                                std::time_t now = std::time(nullptr)) const;

  std::size_t size() const;

 private:
  struct Cookie {
    std::string domain;     // the host itself for a host-only cookie
    bool host_only = true;
    std::string name;
    std::string value;
    std::string path;
    bool secure = false;
    bool expires = false;      // false: lives as long as the process
    std::time_t expiry = 0;
    unsigned long long order = 0;  // creation order, kept when replaced
  };
  void StoreLine(std::string_view host, std::string_view rest, std::time_t now);

  mutable std::mutex mutex_;
  std::vector<Cookie> cookies_;
  unsigned long long next_order_ = 0;
};

}  // namespace lt
