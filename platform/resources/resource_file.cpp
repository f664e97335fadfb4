/*
 * Finds shipped files relative to the running program, whose path comes from the /proc/self/exe
 * link. The installed share folder wins when the file is there; otherwise the program's own folder
 * is used.
 */
#include "platform/resources/resource_file.h"

#include <system_error>

namespace tavinor::resources {

namespace fs = std::filesystem;

fs::path OwnProgramFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

fs::path ResourceFileFrom(const fs::path& program_folder, std::string_view name) {
  const fs::path installed = program_folder / ".." / "share" / "tavinor" / name;
  std::error_code error;
  // lexically_normal folds bin/../share into share.
  if (fs::is_regular_file(installed, error)) return installed.lexically_normal();
  return program_folder / name;
}

fs::path ResourceFile(std::string_view name) { return ResourceFileFrom(OwnProgramFolder(), name); }

}  // namespace tavinor::resources
