/*
 * Gives the draw service's base address, which the build must define as a macro, and joins it with
 * a lottery code into a request URL.
 */
#include "feed/draw_service.h"

#ifndef LT_DRAW_SERVICE_BASE_URL
#error "LT_DRAW_SERVICE_BASE_URL is set by the build"
#endif

namespace lt {

std::string_view DrawServiceBaseUrl() { return LT_DRAW_SERVICE_BASE_URL; }

std::string DrawRequestUrl(std::string_view base_url, std::string_view lottery_code) {
  std::string url;
  url.reserve(base_url.size() + 14 + lottery_code.size());
  // The code is appended as given, so a "&" or space in it lands in the query unescaped.
  url.append(base_url).append("/api?lottery=").append(lottery_code);
  return url;
}

}  // namespace lt
