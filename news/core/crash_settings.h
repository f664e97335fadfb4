#pragma once
// How the viewer's crash reporter is set up: the validation exceptions of the
// payroll records get only a simple message; every other exception's report
// goes to the crash report server named in the settings.

#include <string>
#include <vector>

#include "platform/crashreport/crash_dispatch.h"

namespace tavinor::news {

class NewsSettings;

// The exception classes that get the simple message only.
const std::vector<std::string>& SimpleMessageClasses();

// The crash policy of this program. `executable` is the program's file (its
// name becomes "progcode"), `file_version` its four-number version.
crashreport::Policy CrashPolicy(const NewsSettings& settings, const std::string& executable,
                                const std::string& file_version);

}  // namespace tavinor::news
