// The in-memory cookie store of the server link: cookies set by a host are
// sent back on later requests to that host. One store serves the process;
// nothing is written to disk.
#pragma once

#include <cstddef>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// The raw response header block (status line, header lines and the closing
// blank line, each ending with "\r\n") is read into a buffer of this size,
// its terminating zero included: a longer block stores no cookie.
inline constexpr std::size_t kResponseHeaderBufferSize = 1024;

// At most this many cookies are kept per host; a new one beyond it replaces
// the oldest of that host.
inline constexpr std::size_t kMaxCookiesPerHost = 50;

class CookieStore {
 public:
  // Stores the cookies of every "Set-Cookie:" line of a raw response header
  // block received from `host` (the lower-case host of the request URL).
  // The text after "Set-Cookie: " is split at its first "=" into the name and
  // the data; a line without "=" gives a cookie with an empty name whose data
  // is the whole rest. The data's first ";" ends the value; the attributes
  // after it are read for Path, Expires, Max-Age and Secure. A block of
  // kResponseHeaderBufferSize bytes or more stores nothing.
  void StoreFromRawHeaders(std::string_view host, std::string_view raw_headers,
                           std::time_t now = std::time(nullptr));

  // The value of the Cookie header for a request to `host` asking for `path`
  // (query allowed): "name=value" pairs, or the bare value of a cookie without
  // a name, joined with "; ", longer paths first. Empty when nothing applies.
  std::string CookieHeaderValue(std::string_view host, std::string_view path,
                                std::time_t now = std::time(nullptr)) const;

  std::size_t size() const;
  void Clear();

 private:
  struct Cookie {
    std::string host;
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

// The process-wide store used by HttpRequest.
CookieStore& RequestCookies();

}  // namespace lt
