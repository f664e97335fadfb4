/*
 * Puts together the crash policy from the application title, a fixed literal, the validation
 * exception classes that get only a simple message, the crash server from the settings, and the
 * caller's executable and file version, in that order.
 */
#include "news/core/crash_settings.h"

#include "news/core/news_session.h"
#include "news/core/news_settings.h"

namespace tavinor::news {

const std::vector<std::string>& SimpleMessageClasses() {
  static const std::vector<std::string> classes = {
      "ElementInvalidCharacters", "ElementMaxLengthExceeded", "ElementOutOfRange",
      "ElementInvalidSofiNummer", "ElementInvalidDateString"};
  return classes;
}

crashreport::Policy CrashPolicy(const NewsSettings& settings, const std::string& executable,
                                const std::string& file_version) {
  return crashreport::Policy{kApplicationTitle, "morvel", SimpleMessageClasses(),
                             settings.crashServer().toStdString(), executable, file_version};
}

}  // namespace tavinor::news
