#pragma once
// The documents and images a program ships with (help, news, the payslip
// logo). Installed they stand in <prefix>/share/tavinor, the program in
// <prefix>/bin; in the build tree they are copied beside the program.

#include <filesystem>
#include <string_view>

namespace tavinor::resources {

// The folder of the running program ("" when it cannot be told).
std::filesystem::path OwnProgramFolder();

// The shipped file `name`: <program>/../share/tavinor/name when it exists,
// else <program>/name (also when that does not exist, so that a message can
// name where it was looked for).
std::filesystem::path ResourceFile(std::string_view name);

// The same, looked up from a given program folder (for tests).
std::filesystem::path ResourceFileFrom(const std::filesystem::path& program_folder, std::string_view name);

}  // namespace tavinor::resources
