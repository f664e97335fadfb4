#pragma once
// Files written under temporary names beside their targets, put in place all
// together: a restore either replaces every file or none.

#include <filesystem>
#include <vector>

namespace tavinor::backup {

class StagedFiles {
 public:
  StagedFiles() = default;
  // Removes the temporary files that were not put in place.
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // A complete temporary file in the target's folder, to take the target's place.
  void Add(std::filesystem::path temporary, std::filesystem::path target);

  // Renames every temporary file over its target. When one cannot be put in
  // place, the targets already replaced get their earlier contents back (or
  // are removed when they did not exist) and BackupError is thrown: then
  // every target is as it was.
  void Commit();

 private:
  struct File {
    std::filesystem::path temporary;
    std::filesystem::path target;
  };
  std::vector<File> files_;
};

}  // namespace tavinor::backup
