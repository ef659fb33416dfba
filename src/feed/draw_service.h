// The address of the draw data service and the request URL of a lottery.
#pragma once

#include <string>
#include <string_view>

namespace lt {

// Scheme and host of the draw data service, without a trailing "/"; fixed at
// build time (its default is the bundled demo service).
std::string_view DrawServiceBaseUrl();

// `base_url` followed by "/api?lottery=" and the code, nothing escaped.
std::string DrawRequestUrl(std::string_view base_url, std::string_view lottery_code);

}  // namespace lt
