#include "platform/remoting/http_channel.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/remoting/errors.h"

namespace tavinor::remoting {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  Bytes reply;
  size_t max_reply = 0;
  bool too_large = false;
  const ProgressCallback* progress = nullptr;
  curl_off_t last_up = -1;
  curl_off_t last_down = -1;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->reply.size() + bytes > transfer->max_reply) {
    transfer->too_large = true;
    return 0;  // makes libcurl stop with a write error
  }
  transfer->reply.insert(transfer->reply.end(), data, data + bytes);
  return bytes;
}

int OnProgress(void* user, curl_off_t down_total, curl_off_t down_now, curl_off_t up_total,
               curl_off_t up_now) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->progress == nullptr || !*transfer->progress) return 0;
  if (up_now != transfer->last_up && up_total > 0) {
    transfer->last_up = up_now;
    (*transfer->progress)(Direction::Sending, static_cast<uint64_t>(up_total),
                          static_cast<uint64_t>(up_now));
  }
  if (down_now != transfer->last_down && down_now > 0) {
    transfer->last_down = down_now;
    (*transfer->progress)(Direction::Receiving, static_cast<uint64_t>(down_total),
                          static_cast<uint64_t>(down_now));
  }
  return 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpChannel::HttpChannel(std::string url, ChannelOptions options)
    : url_(std::move(url)), options_(std::move(options)) {}

HttpReply HttpChannel::Post(std::span<const uint8_t> body, const ProgressCallback& progress) const {
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw TransportError("cannot start an HTTP session");
  curl_slist* raw_headers = nullptr;
  for (const char* header : {"Content-Type: application/octet-stream",
                             "Accept: application/octet-stream", "Cache-Control: no-cache",
                             "Expect:"}) {
    raw_headers = curl_slist_append(raw_headers, header);
  }
  std::unique_ptr<curl_slist, ListDeleter> headers(raw_headers);

  Transfer transfer;
  transfer.max_reply = options_.max_reply + kHeaderSize;
  transfer.progress = &progress;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, options_.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stall_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(options_.total_timeout.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(c);
  if (transfer.too_large) {
    throw TransportError("the reply from " + url_ + " is larger than " +
                         std::to_string(options_.max_reply) + " bytes");
  }
  if (code != CURLE_OK) {
    throw TransportError("HTTP request to " + url_ + " failed: " + curl_easy_strerror(code));
  }
  HttpReply reply;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.body = std::move(transfer.reply);
  return reply;
}

}  // namespace tavinor::remoting
