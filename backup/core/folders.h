#pragma once
// Where the payroll program, its data and the backups live, and the name the
// backup tool derives from its own executable.

#include <filesystem>
#include <string>
#include <vector>

namespace tavinor::backup {

// The marker of a folder that is not known (yet).
inline constexpr const char* kNotFound = "****";

// The payroll program's executable name: our own executable name without a
// trailing "-cli" and without every "backup" (letter case ignored).
// "tavinorbackup" and "tavinorbackup-cli" both give "tavinor".
std::string PayrollKeyFor(std::string executable_name);

// The text with a '/' appended when it does not end in one; empty stays empty.
std::string WithTrailingSlash(std::string folder);
// The text without its trailing '/' (the root "/" stays).
std::string WithoutTrailingSlash(std::string folder);

// The folder of the running executable, with a trailing slash; empty when unknown.
std::string OwnProgramFolder();
// The file name of the running executable; empty when unknown.
std::string OwnExecutableName();

// True when the name matches the Windows-style mask "*.ext" or an exact name,
// letter case ignored ("*.DBF" matches "afdel.dbf").
bool MatchesMask(const std::string& name, const std::string& mask);

// The plain files (regular, not hidden, not links) directly in the folder
// whose names match the mask, sorted by name; empty when the folder is
// missing or unreadable.
std::vector<std::filesystem::path> PlainFilesMatching(const std::filesystem::path& folder,
                                                      const std::string& mask);

}  // namespace tavinor::backup
