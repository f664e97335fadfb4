#pragma once
// Sending a crash report to the maker's crash report server: the report's
// fields are posted as an HTML form (multipart/form-data) to the server's
// "/crashmanager/melding.php".

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/crashreport/crash_report.h"

namespace tavinor::crashreport {

inline constexpr const char* kUploadPath = "/crashmanager/melding.php";

// Two CRC-32 checksums of a stack trace, taken over the frames with their load
// addresses and folders left out, so that the same crash gives the same numbers
// in every run and on every machine. `first` covers the whole stack, `second`
// only the frames outside the crash reporter itself. Both are 0 for an empty
// trace.
struct StackChecksums {
  uint32_t first = 0;
  uint32_t second = 0;
};
StackChecksums ChecksumsOf(const std::string& stack_trace);

// The fields of an uploaded report, as the server reads them.
struct UploadFields {
  std::string crc1;      // first stack checksum, decimal
  std::string crc2;      // second stack checksum, decimal
  std::string progcode;  // the program's executable file name in upper case
  std::string eclass;    // exception class
  std::string emsg;      // exception message
  std::string report;    // the full report text, with file names in the stack trace but no folders
  std::string version;   // file version of the program, e.g. "2012.1.0.0"
};

// Fills the fields from a report; `executable_name` may carry a folder, which
// is left out, as are the folders of the files in the stack trace.
UploadFields FieldsFor(const Report& report, const std::string& executable_name,
                       const std::string& file_version);

// The fields as (name, value) pairs in the order they are sent.
std::vector<std::pair<std::string, std::string>> FieldList(const UploadFields& fields);

struct UploadResult {
  bool sent = false;     // the server answered with a 2xx status
  long http_status = 0;  // 0 when no answer came
  std::string error;     // empty when sent
};

// Posts the fields to server_base + kUploadPath (server_base such as
// "https://crash.example.nl", a trailing "/" is allowed). Only http and https
// are spoken and redirects are not followed. Never throws; a failure is in the
// result.
UploadResult Post(const std::string& server_base, const UploadFields& fields,
                  std::chrono::seconds timeout = std::chrono::seconds(30));

}  // namespace tavinor::crashreport
