/*
 * Keeps cookies set by HTTP responses and hands them back as a Cookie header value.
 * StoreFromRawHeaders splits a raw header block into lines and passes each Set-Cookie line to
 * StoreLine. StoreLine parses the name, the value and the Path, Domain, Secure, Max-Age and
 * Expires attributes, the last two through ParseHttpDate. It then rejects foreign domains, and
 * under the mutex replaces, removes or appends the cookie, evicting the oldest of its domain at
 * the cap. CookieHeaderValue filters by host, expiry and path under the same mutex and orders the
 * result by path length, then age.
 */
#include "net/request_cookies.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <limits>
#include <optional>


#include "base/ascii_case.h"
#include "base/conversions.h"

namespace lt {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A cookie goes back into a request header line: control characters would
// break or forge that line.
bool SafeForHeader(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7f;
  });
}

// The request path without its query, for matching against a cookie path.
std::string_view PathOnly(std::string_view path) {
  const auto q = path.find('?');
  if (q != std::string_view::npos) path = path.substr(0, q);
  // A path such as "?a=1" leaves nothing before the query and matches as "/".
  if (path.empty()) return "/";
  return path;
}

// An IPv4 address in dotted form (hosts reach the store lower-case and
// without a port; a ':' would be an IPv6 address).
bool IsIpAddress(std::string_view host) {
  // Any ':' counts as an address, so such hosts never match a parent domain.
  if (host.find(':') != std::string_view::npos) return true;
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// RFC 6265 5.1.3: the host is the domain, or a host name under it.
bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  // "a.example.org" matches "example.org" because a '.' precedes the suffix; "badexample.org" does
  // not.
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.' &&
         !IsIpAddress(host);
}

bool PathMatches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path == cookie_path) return true;
  if (!request_path.starts_with(cookie_path)) return false;
  // Cookie paths always start with '/', so back() is valid, and the indexing stays in range
  // because request_path is strictly longer here. "/docs" matches "/docs/x" but not "/docsx".
  return cookie_path.back() == '/' || request_path[cookie_path.size()] == '/';
}

// RFC 6265, 5.1.1: the bytes that separate the tokens of a cookie date.
bool IsDateDelimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of 1 to `most` digits at the start of `token`, when at least
// `least` are there and no further digit follows; -1 otherwise. Advances `at`.
int LeadingNumber(std::string_view token, std::size_t& at, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  int value = 0;
  while (at + n < token.size() && IsDigit(token[at + n])) {
    // A digit beyond `most` rejects the whole token: "123" read with at most two digits gives -1.
    if (n == most) return -1;
    value = value * 10 + (token[at + n] - '0');
    ++n;
  }
  // On failure `at` is left unchanged.
  if (n < least) return -1;
  at += n;
  return value;
}

// hms-time: three fields of one or two digits split by ":", then anything
// but a digit.
bool ReadTime(std::string_view token, int* hour, int* minute, int* second) {
  std::size_t at = 0;
  int* fields[] = {hour, minute, second};
  for (int f = 0; f < 3; ++f) {
    if (f > 0) {
      // "08:49:37" and "8:5:3" both read; anything may follow the third field as long as it is not
      // a digit.
      if (at >= token.size() || token[at] != ':') return false;
      ++at;
    }
    const int value = LeadingNumber(token, at, 1, 2);
    if (value < 0) return false;
    *fields[f] = value;
  }
  return true;
}

int ReadMonth(std::string_view token) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int m = 0; m < 12; ++m) {
    // A prefix match, so "Jan" and "January" both give 1.
    if (StartsWithNoCase(token, kMonths[m])) return m + 1;
  }
  return 0;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counting years from March puts the leap day at the end of the year. Traced for 1970-01-01:
  // y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Month is 1 to 12 here, as ReadMonth only returns 0 or that range.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  int hour = -1;
  int minute = -1;
  int second = -1;
  int day = -1;
  int month = 0;
  int year = -1;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDateDelimiter(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t end = i;
    while (end < text.size() && !IsDateDelimiter(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view token = text.substr(i, end - i);
    i = end;
    if (token.empty()) continue;
    int h = 0;
    int mi = 0;
    int se = 0;
    // Each kind is taken from the first token that fits, tried as time, day, month, then year. In
    // "Wed, 21 Oct 2015 07:28:00 GMT", "21" is the day, "Oct" the month, "2015" the year (the day
    // is already set) and "07:28:00" the time; "Wed" and "GMT" match nothing.
    if (hour < 0 && ReadTime(token, &h, &mi, &se)) {
      hour = h;
      minute = mi;
      second = se;
      continue;
    }
    std::size_t at = 0;
    if (const int d = day < 0 ? LeadingNumber(token, at, 1, 2) : -1; d >= 0) {
      day = d;
      continue;
    }
    if (const int m = month == 0 ? ReadMonth(token) : 0; m != 0) {
      month = m;
      continue;
    }
    at = 0;
    if (const int y = year < 0 ? LeadingNumber(token, at, 2, 4) : -1; y >= 0) year = y;
  }
  // Two-digit years: 70 to 99 become 1970 to 1999, and 0 to 69 become 2000 to 2069, so "15" is
  // 2015.
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  // Rejects a missing time, day, month or year, years before 1601 and out-of-range fields: 31 Feb
  // fails, and 29 Feb 2016 passes.
  if (hour < 0 || day < 1 || month == 0 || year < 1601 || hour > 23 || minute > 59 || second > 59 ||
      day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  // Time-zone tokens are ignored, so the date counts as UTC.
  const std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<std::time_t>(seconds);
}

void CookieStore::StoreFromRawHeaders(std::string_view host, std::string_view raw_headers,
                                      std::time_t now) {
  // A header block that reaches the buffer size stores nothing at all.
  if (raw_headers.size() >= kResponseHeaderBufferSize) return;
  static constexpr std::string_view kSetCookie = "Set-Cookie:";
  std::size_t pos = 0;
  while (pos < raw_headers.size()) {
    auto end = raw_headers.find('\n', pos);
    if (end == std::string_view::npos) end = raw_headers.size();
    std::string_view line = raw_headers.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!StartsWithNoCase(line, kSetCookie)) continue;
    StoreLine(host, Trim(line.substr(kSetCookie.size())), now);
  }
}

void CookieStore::StoreLine(std::string_view host, std::string_view rest, std::time_t now) {
  Cookie cookie;
  // The cookie starts out tied to the sending host; only a Domain attribute can widen it.
  cookie.domain = std::string(host);
  // The name ends at the first "="; without one (or when the first ";" comes
  // first, so the "=" belongs to an attribute) the name is empty and the
  // whole rest is the data.
  std::string_view data = rest;
  const auto eq = rest.find('=');
  // npos from find(';') is larger than any position, so "a=b; path=/" gives name "a" and value
  // "b", while "flag; path=/" gives an empty name and the value "flag".
  if (eq != std::string_view::npos && eq < rest.find(';')) {
    cookie.name = std::string(Trim(rest.substr(0, eq)));
    data = rest.substr(eq + 1);
  }
  const auto semi = data.find(';');
  cookie.value = std::string(Trim(data.substr(0, semi)));
  if (!SafeForHeader(cookie.name) || !SafeForHeader(cookie.value)) return;
  if (cookie.name.empty() && cookie.value.empty()) return;

  cookie.path = "/";
  std::string domain_attribute;  // the last Domain given, lower case, without a leading dot
  bool max_age_seen = false;
  bool remove = false;
  std::string_view attrs = semi == std::string_view::npos ? std::string_view() : data.substr(semi + 1);
  while (!attrs.empty()) {
    const auto next = attrs.find(';');
    std::string_view attr = Trim(attrs.substr(0, next));
    attrs = next == std::string_view::npos ? std::string_view() : attrs.substr(next + 1);
    const auto aeq = attr.find('=');
    const std::string_view key = Trim(attr.substr(0, aeq));
    const std::string_view val = aeq == std::string_view::npos ? std::string_view() : Trim(attr.substr(aeq + 1));
    if (EqualsNoCase(key, "path")) {
      // A Path not starting with '/' is ignored and the default "/" stays.
      if (!val.empty() && val.front() == '/' && SafeForHeader(val)) cookie.path = std::string(val);
    } else if (EqualsNoCase(key, "domain")) {
      std::string_view d = val;
      if (!d.empty() && d.front() == '.') d.remove_prefix(1);
      if (!d.empty()) domain_attribute = ToLowerCase(d);
    } else if (EqualsNoCase(key, "secure")) {
      cookie.secure = true;
    } else if (EqualsNoCase(key, "max-age")) {
      const std::string digits(val);
      char* stop = nullptr;
      errno = 0;
      const long long seconds = std::strtoll(digits.c_str(), &stop, 10);
      // An empty, non-numeric or out-of-range Max-Age is skipped as if it were absent.
      if (digits.empty() || stop != digits.c_str() + digits.size() || errno == ERANGE) continue;
      max_age_seen = true;
      // "0" or "-1" deletes any stored copy; "3600" expires at now+3600.
      if (seconds <= 0) {
        remove = true;
      } else {
        remove = false;
        cookie.expires = true;
        const auto limit = std::numeric_limits<std::time_t>::max();
        // Saturates at the largest time_t instead of overflowing.
        cookie.expiry = seconds > limit - now ? limit : now + static_cast<std::time_t>(seconds);
      }
    } else if (EqualsNoCase(key, "expires") && !max_age_seen) {
      const std::optional<std::time_t> when = ParseHttpDate(val);
      if (!when) continue;
      cookie.expires = true;
      cookie.expiry = *when;
      // A date not later than now turns the line into a deletion.
      remove = *when <= now;
    }
  }

  if (!domain_attribute.empty()) {
    // Only the host itself or a parent domain of a host name: anything else
    // (another host, a domain the host is not in, a top-level name) would
    // let one host set cookies for others, and drops the cookie.
    const bool dotted = domain_attribute.find('.') != std::string::npos;
    if (domain_attribute != host && (IsIpAddress(host) || !dotted || !DomainMatches(host, domain_attribute))) return;
    // A Domain equal to a dotless host or to an address leaves the cookie host-only.
    if (dotted && !IsIpAddress(host)) {
      cookie.domain = domain_attribute;
      cookie.host_only = false;
    }
  }

  std::lock_guard lock(mutex_);
  // Domain, name and path together identify a cookie.
  auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
    return c.domain == cookie.domain && c.name == cookie.name && c.path == cookie.path;
  });
  // A deletion never adds anything, even when no matching cookie exists.
  if (remove) {
    if (same != cookies_.end()) cookies_.erase(same);
    return;
  }
  if (same != cookies_.end()) {
    // Keeping the old order leaves a replaced cookie in its place in the header.
    cookie.order = same->order;
    *same = std::move(cookie);
    return;
  }
  const auto of_domain = std::count_if(cookies_.begin(), cookies_.end(),
                                       [&](const Cookie& c) { return c.domain == cookie.domain; });
  // The cap counts cookies by domain string, and only the lowest-order cookie of that same domain
  // is evicted.
  if (static_cast<std::size_t>(of_domain) >= kMaxCookiesPerHost) {
    auto oldest = cookies_.end();
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
      if (it->domain == cookie.domain && (oldest == cookies_.end() || it->order < oldest->order)) oldest = it;
    }
    cookies_.erase(oldest);
  }
  cookie.order = next_order_++;
  cookies_.push_back(std::move(cookie));
}

std::string CookieStore::CookieHeaderValue(std::string_view host, std::string_view path,
                                           std::time_t now) const {
  const std::string_view request_path = PathOnly(path);
  std::vector<const Cookie*> chosen;
  std::lock_guard lock(mutex_);
  for (const Cookie& c : cookies_) {
    if (c.secure) continue;  // requests here are plain http
    // Host-only cookies need an exact host; the others also go to hosts under their domain.
    if (c.host_only ? c.domain != host : !DomainMatches(host, c.domain)) continue;
    if (c.expires && c.expiry <= now) continue;
    if (!PathMatches(request_path, c.path)) continue;
    chosen.push_back(&c);
  }
  // Longer paths come first, and ties go oldest first, so a "/a/b" cookie precedes a "/" cookie.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie* a, const Cookie* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->order < b->order;
  });
  std::string out;
  for (const Cookie* c : chosen) {
    if (!out.empty()) out += "; ";
    // A nameless cookie is sent as its bare value, as it was received.
    if (!c->name.empty()) {
      out += c->name;
      out += '=';
    }
    out += c->value;
  }
  return out;
}

std::size_t CookieStore::size() const {
  std::lock_guard lock(mutex_);
  return cookies_.size();
}

}  // namespace lt
