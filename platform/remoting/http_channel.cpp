/*
 * Sends one POST per call through a libcurl easy handle and streams the answer into a ReplySink. A
 * Transfer record, shared by the header, write and progress callbacks through their user pointers,
 * carries the sink, the limits, the deadlines and the first error. Once perform returns, that
 * error takes precedence over libcurl's own result code. The progress callback enforces
 * cancellation, the total deadline, the answer deadline and the minimum rate, switching between
 * sending, waiting and receiving phases as bytes move.
 */
#include "platform/remoting/http_channel.h"

#include <curl/curl.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/remoting/errors.h"

namespace tavinor::remoting {
namespace {

using Clock = std::chrono::steady_clock;

void GlobalInit() {
  static std::once_flag once;
  // curl_global_init must run before any handle is made and is not thread-safe; call_once runs it
  // a single time across all threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "30 seconds", "1.5 seconds"
std::string SecondsText(std::chrono::milliseconds duration) {
  char text[32];
  const long long ms = duration.count();
  if (ms % 1000 == 0) {
    std::snprintf(text, sizeof text, "%lld seconds", ms / 1000);
  } else {
    std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(ms) / 1000.0);
  }
  return text;
}

// Checks that at least a minimum number of bytes moves in every window.
class RateMeter {
 public:
  // Starts measuring afresh (a new phase of the transfer).
  void Restart(Clock::time_point now, uint64_t bytes) {
    since_ = now;
    bytes_at_ = bytes;
  }
  // False when the last window moved too little.
  bool Check(Clock::time_point now, uint64_t bytes, const ChannelOptions& options) {
    // Nothing is judged until a full window has passed since the last restart, so a short stall
    // early in a phase is allowed.
    if (now - since_ < options.rate_window) return true;
    const auto window_ms = static_cast<uint64_t>(options.rate_window.count());
    // Compares bytes × 1000 with min_rate × window_ms to stay in integers. With 1024 bytes/s and a
    // 30000 ms window, fewer than 30720 bytes in the window fails.
    if ((bytes - bytes_at_) * 1000 < options.min_rate * window_ms) return false;
    // A passing window starts the next one, so each window is judged only on its own bytes.
    Restart(now, bytes);
    return true;
  }

 private:
  Clock::time_point since_;
  uint64_t bytes_at_ = 0;
};

enum class Phase { Sending, Waiting, Receiving };

struct Transfer {
  const ChannelOptions* options = nullptr;
  ReplySink* sink = nullptr;
  CURL* curl = nullptr;
  uint64_t request_size = 0;
  // Set by Post to options.max_reply plus kHeaderSize, so the message header does not count
  // against the limit.
  uint64_t max_reply = 0;
  uint64_t received = 0;
  bool begun = false;
  std::exception_ptr error;  // what the sink threw, or why a deadline ended the transfer

  // The headers of the final answer (not of an interim 1xx) are complete.
  bool in_final_headers = false;
  // Set by OnHeader once the blank line after a status of 200 or above arrives. OnProgress uses it
  // to enter the receiving phase.
  bool headers_done = false;

  Clock::time_point started = Clock::now();
  std::optional<Phase> phase;
  Clock::time_point phase_started;
  RateMeter meter;

  const ProgressCallback* progress = nullptr;
  const CancelCallback* cancel = nullptr;
  // Starts at -1 so the first upload report, even of 0 bytes, differs from it and is passed on.
  curl_off_t last_up = -1;
  curl_off_t last_down = -1;

  template <typename Error>
  int Stop(const std::string& why) {
    error = std::make_exception_ptr(Error(why));
    return 1;
  }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // Every response, interim 1xx included, starts with a status line. The three digits after the
  // first space decide whether the following headers belong to the final answer: "HTTP/1.1 100
  // Continue" gives false and "HTTP/1.1 200 OK" gives true.
  if (line.rfind("HTTP/", 0) == 0) {
    const size_t space = line.find(' ');
    const int status = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    transfer->in_final_headers = status >= 200;
  } else if ((line == "\r\n" || line == "\n") && transfer->in_final_headers) {
    // Only the blank line ending the final answer's headers counts, so a 100 Continue does not end
    // the waiting phase.
    transfer->headers_done = true;
  }
  return size * count;
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  try {
    // By the first body chunk, the status and declared length are known. An oversized
    // Content-Length is therefore refused before any byte reaches the sink.
    if (!transfer->begun) {
      transfer->begun = true;
      long status = 0;
      curl_off_t declared = -1;
      curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
      curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
      if (declared >= 0 && static_cast<uint64_t>(declared) > transfer->max_reply) {
        throw ProtocolError("the reply of " + std::to_string(declared) + " bytes is larger than the limit of " +
                            std::to_string(transfer->options->max_reply) + " bytes");
      }
      transfer->sink->Begin(status, declared);
    }
    // The running count catches replies whose length was not declared, or that send more than they
    // declared.
    transfer->received += bytes;
    if (transfer->received > transfer->max_reply) {
      throw ProtocolError("the reply is larger than the limit of " +
                          std::to_string(transfer->options->max_reply) + " bytes");
    }
    transfer->sink->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), bytes));
  } catch (...) {
    transfer->error = std::current_exception();
    return 0;  // makes libcurl stop with a write error
  }
  return bytes;
}

int OnProgress(void* user, curl_off_t down_total, curl_off_t down_now, curl_off_t up_total,
               curl_off_t up_now) {
  auto* transfer = static_cast<Transfer*>(user);
  const ChannelOptions& options = *transfer->options;
  // Checked first on every progress call, so a cancel takes effect even while nothing moves.
  if (transfer->cancel != nullptr && *transfer->cancel && (*transfer->cancel)()) {
    return transfer->Stop<TransferCancelled>("the transfer was cancelled");
  }
  const Clock::time_point now = Clock::now();
  // A total_timeout of 0 disables this deadline.
  if (options.total_timeout.count() > 0 && now - transfer->started > options.total_timeout) {
    return transfer->Stop<TransportError>("the transfer took longer than " + SecondsText(options.total_timeout));
  }
  // The server may answer before it has read the whole request.
  const Phase phase = transfer->headers_done                                  ? Phase::Receiving
                      : static_cast<uint64_t>(up_now) < transfer->request_size ? Phase::Sending
                                                                               : Phase::Waiting;
  // Receiving is measured on bytes downloaded; sending and waiting are measured on bytes uploaded.
  const uint64_t moved = static_cast<uint64_t>(phase == Phase::Receiving ? down_now : up_now);
  // A phase change, including the first call when phase is still empty, resets the phase clock and
  // the meter. For example, once up_now reaches request_size the phase becomes Waiting, and
  // answer_timeout is counted from that moment.
  if (phase != transfer->phase) {
    transfer->phase = phase;
    transfer->phase_started = now;
    transfer->meter.Restart(now, moved);
  }
  if (phase == Phase::Waiting) {
    // Waiting has no rate check, only this deadline.
    if (now - transfer->phase_started > options.answer_timeout) {
      return transfer->Stop<TransportError>("the service did not answer within " +
                                            SecondsText(options.answer_timeout));
    }
  } else if (!transfer->meter.Check(now, moved, options)) {
    return transfer->Stop<TransportError>("the transfer moved fewer than " + std::to_string(options.min_rate) +
                                          " bytes per second for " + SecondsText(options.rate_window));
  }

  // All deadlines above are enforced even when no progress callback is set.
  if (transfer->progress == nullptr || !*transfer->progress) return 0;
  // Upload progress is reported only when the count changes and the upload size is known.
  if (up_now != transfer->last_up && up_total > 0) {
    transfer->last_up = up_now;
    (*transfer->progress)(Direction::Sending, static_cast<uint64_t>(up_total),
                          static_cast<uint64_t>(up_now));
  }
  // Download progress is reported only once bytes have arrived and the count has changed.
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

// Collects a body in memory.
class MemorySink : public ReplySink {
 public:
  void Write(std::span<const uint8_t> bytes) override { body.insert(body.end(), bytes.begin(), bytes.end()); }
  Bytes body;
};

}  // namespace

HttpChannel::HttpChannel(std::string url, ChannelOptions options)
    : url_(std::move(url)), options_(std::move(options)) {}

HttpReply HttpChannel::Post(std::span<const uint8_t> body, const ProgressCallback& progress) const {
  MemorySink sink;
  HttpReply reply;
  reply.status = Post(body, sink, progress);
  reply.body = std::move(sink.body);
  return reply;
}

long HttpChannel::Post(std::span<const uint8_t> body, ReplySink& sink, const ProgressCallback& progress,
                       const CancelCallback& cancel) const {
  GlobalInit();
  // The handle and the header list are owned by unique_ptrs, so both are freed however Post is
  // left.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw TransportError("cannot start an HTTP session");
  curl_slist* raw_headers = nullptr;
  for (const char* header : {"Content-Type: application/octet-stream",
                             "Accept: application/octet-stream", "Cache-Control: no-cache",
                             "Expect:"}) {
    raw_headers = curl_slist_append(raw_headers, header);
  }
  std::unique_ptr<curl_slist, ListDeleter> headers(raw_headers);

  CURL* c = curl.get();
  Transfer transfer;
  transfer.options = &options_;
  transfer.sink = &sink;
  transfer.curl = c;
  transfer.request_size = body.size();
  transfer.max_reply = options_.max_reply + kHeaderSize;
  transfer.progress = &progress;
  transfer.cancel = &cancel;
  curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
  // Only the http and https protocols are allowed for this transfer.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  // libcurl does not copy POSTFIELDS; body must stay valid until perform returns, which it does
  // because it is used only within this call.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, options_.user_agent.c_str());
  // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when other threads
  // are running.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  // libcurl does not call the progress callback unless NOPROGRESS is 0. Without this line no
  // deadline, rate check or cancel would apply.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(c);
  // The recorded error explains why libcurl stopped; otherwise that cause would show only as a
  // write or callback-abort error.
  if (transfer.error) std::rethrow_exception(transfer.error);
  if (code != CURLE_OK) {
    throw TransportError("HTTP request to " + url_ + " failed: " + curl_easy_strerror(code));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace tavinor::remoting
