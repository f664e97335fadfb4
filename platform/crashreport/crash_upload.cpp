/*
 * Turns a crash report into the form fields the crash report server reads and posts them with
 * libcurl. FieldsFor derives two checksums from stack frames stripped of load addresses and
 * folders, the upper-case program code, and a report text whose stack trace keeps file names only.
 * FieldList fixes the order of the fields, and Post sends them as multipart/form-data, turning
 * every outcome, failures included, into an UploadResult.
 */
#include "platform/crashreport/crash_upload.h"

#include <curl/curl.h>
#include <zlib.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <sstream>

namespace tavinor::crashreport {
namespace {

// One frame as backtrace_symbols prints it, "/opt/x/prog(func+0x1a) [0x55d1...]",
// without the folder of its file: "prog(func+0x1a) [0x55d1...]".
std::string FrameWithoutFolder(std::string frame) {
  const auto paren = frame.find('(');
  // Only a slash before the '(' counts, so one inside the symbol is kept: in "/opt/x/prog(f+0x1a)"
  // the last such slash is at index 6, leaving "prog(f+0x1a)". A line without '(' loses everything
  // up to its last slash.
  const auto slash = frame.rfind('/', paren == std::string::npos ? frame.size() : paren);
  if (slash != std::string::npos) frame.erase(0, slash + 1);
  return frame;
}

// The frame without the absolute address and the folder: "prog(func+0x1a)".
std::string NormalisedFrame(std::string frame) {
  // The bracketed address changes from run to run, so it is cut at the last " [" before the folder
  // is removed.
  if (const auto bracket = frame.rfind(" ["); bracket != std::string::npos) frame.erase(bracket);
  return FrameWithoutFolder(std::move(frame));
}

// The stack trace with file names only: where the program is installed (the
// user's home folder, say) stays on this machine.
std::string TraceWithoutFolders(const std::string& stack_trace) {
  std::string out;
  std::istringstream lines(stack_trace);
  for (std::string line; std::getline(lines, line);) out += FrameWithoutFolder(line) + '\n';
  return out;
}

uint32_t Crc32(const std::string& text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<uint32_t>(crc);
}

// Returning the full size tells curl the body was taken; without a write function of its own, curl
// would print the server's answer on standard output.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

void InitialiseCurlOnce() {
  static std::once_flag once;
  // curl_global_init must run once, before any session and not alongside other curl calls, and
  // upload threads can reach Post at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

StackChecksums ChecksumsOf(const std::string& stack_trace) {
  std::string whole;
  std::string outside;
  std::istringstream lines(stack_trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string frame = NormalisedFrame(line);
    whole += frame + '\n';
    // Any frame whose text holds "crashreport" counts as the reporter's own; when every frame
    // does, `outside` stays empty and its checksum is 0.
    if (frame.find("crashreport") == std::string::npos) outside += frame + '\n';
  }
  if (whole.empty()) return {};
  return {Crc32(whole), Crc32(outside)};
}

UploadFields FieldsFor(const Report& report, const std::string& executable_name,
                       const std::string& file_version) {
  const StackChecksums sums = ChecksumsOf(report.stack_trace);
  UploadFields fields;
  fields.crc1 = std::to_string(sums.first);
  fields.crc2 = std::to_string(sums.second);
  const auto slash = executable_name.rfind('/');
  fields.progcode = slash == std::string::npos ? executable_name : executable_name.substr(slash + 1);
  // For example "/usr/bin/kalvor" gives "KALVOR"; the cast to unsigned char keeps toupper defined
  // for bytes above 127.
  for (char& c : fields.progcode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fields.eclass = report.exception_class;
  fields.emsg = report.message;
  Report sent = report;
  sent.stack_trace = TraceWithoutFolders(report.stack_trace);
  // Format takes a fresh time stamp, so the time in the sent report can differ from the one in the
  // written file.
  fields.report = Format(sent);
  fields.version = file_version;
  return fields;
}

std::vector<std::pair<std::string, std::string>> FieldList(const UploadFields& fields) {
  return {{"crc1", fields.crc1},       {"crc2", fields.crc2},     {"progcode", fields.progcode},
          {"eclass", fields.eclass},   {"emsg", fields.emsg},     {"report", fields.report},
          {"version", fields.version}};
}

UploadResult Post(const std::string& server_base, const UploadFields& fields,
                  std::chrono::seconds timeout) {
  UploadResult result;
  try {
    std::string base = server_base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) {
      result.error = "no http or https address for the crash report server: " + server_base;
      return result;
    }
    const std::string url = base + kUploadPath;

    InitialiseCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
      result.error = "could not start an HTTP session";
      return result;
    }
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(curl_mime_init(curl.get()),
                                                               &curl_mime_free);
    for (const auto& [name, value] : FieldList(fields)) {
      curl_mimepart* part = curl_mime_addpart(form.get());
      curl_mime_name(part, name.c_str());
      curl_mime_data(part, value.data(), value.size());
    }
    // No "Expect: 100-continue" round trip: the server gets the form at once.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Expect:"), &curl_slist_free_all);
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    // Otherwise curl may use signals for its timeouts, which a program with other threads must
    // avoid.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
    // The overall limit also bounds the connect, so with Handle's five-second deadline the
    // ten-second connect limit never comes into play; a zero timeout would mean no limit at all.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &DiscardBody);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error_buffer);
    const CURLcode code = curl_easy_perform(curl.get());
    // Read after a failure too; it stays 0 when no answer arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.http_status);
    if (code != CURLE_OK) {
      result.error = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
    } else if (result.http_status < 200 || result.http_status >= 300) {
      result.error = "the crash report server answered " + std::to_string(result.http_status);
    } else {
      result.sent = true;
    }
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace tavinor::crashreport
