#include "feed/http_file_read.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace lt {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  // The process keeps libcurl initialised until it ends; workers that are
  // still reading at exit must not find it cleaned up under them.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct ReadState {
  std::string body;
  std::size_t max_body_bytes = 0;
  bool zero_byte_seen = false;
  bool too_long = false;
  const std::atomic<bool>* cancel = nullptr;
};

std::size_t OnBodyBytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<ReadState*>(user);
  const std::size_t bytes = size * count;
  const std::string_view chunk(data, bytes);
  const std::size_t zero = chunk.find('\0');
  const std::string_view kept = chunk.substr(0, zero);
  if (state->body.size() + kept.size() > state->max_body_bytes) {
    state->too_long = true;
    return 0;  // aborts the transfer
  }
  state->body.append(kept);
  if (zero != std::string_view::npos) {
    // Nothing after the first zero byte is used: stop reading here.
    state->zero_byte_seen = true;
    return 0;
  }
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* state = static_cast<ReadState*>(user);
  return state->cancel != nullptr && state->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::string HttpFileRead(const std::string& url, const HttpReadOptions& options,
                         const std::atomic<bool>* cancel) {
  InitCurlOnce();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return {};

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
    curl_slist* appended = curl_slist_append(headers.get(), header);
    if (appended == nullptr) return {};
    headers.release();
    headers.reset(appended);
  }

  ReadState state;
  state.max_body_bytes = options.max_body_bytes;
  state.cancel = cancel;

  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, kFeedUserAgent);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  // No limit on the whole read: only a stall ends it.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 0L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max(options.stall_bytes_per_second, 1L));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::chrono::seconds::rep>(options.stall_time.count(), 1)));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBodyBytes);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);

  const CURLcode result = curl_easy_perform(h);
  if (state.too_long) return {};
  if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return {};
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && state.zero_byte_seen)) {
    return std::move(state.body);
  }
  return {};
}

}  // namespace lt
