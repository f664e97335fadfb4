#include "backup/core/staged_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "backup/core/errors.h"

namespace tavinor::backup {
namespace {

// A target replaced so far, and where its earlier contents wait until the end.
struct Replaced {
  std::filesystem::path target;
  std::filesystem::path previous;  // empty when the target did not exist
};

enum class Kept { Linked, Moved, Failed };

// Keeps the target's earlier contents under `previous`. A second name for the
// same file leaves the target in place until the rename replaces it; where
// the file system has no such names the target moves aside for a moment.
Kept KeepPrevious(const std::filesystem::path& target, const std::filesystem::path& previous) {
  if (::link(target.c_str(), previous.c_str()) == 0) return Kept::Linked;
  if (errno == EEXIST) return Kept::Failed;
  return ::rename(target.c_str(), previous.c_str()) == 0 ? Kept::Moved : Kept::Failed;
}

// Gives the replaced targets their earlier contents back, last first.
void PutBack(const std::vector<Replaced>& replaced) {
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
    if (it->previous.empty()) {
      ::unlink(it->target.c_str());
    } else {
      ::rename(it->previous.c_str(), it->target.c_str());
    }
  }
}

}  // namespace

StagedFiles::~StagedFiles() {
  for (const File& file : files_) ::unlink(file.temporary.c_str());
}

void StagedFiles::Add(std::filesystem::path temporary, std::filesystem::path target) {
  files_.push_back({std::move(temporary), std::move(target)});
}

void StagedFiles::Commit() {
  std::vector<Replaced> replaced;
  for (const File& file : files_) {
    Replaced step{file.target, {}};
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file.target, error);
    int failure = 0;
    Kept kept = Kept::Linked;
    if (std::filesystem::is_directory(status)) {
      failure = EISDIR;
    } else if (std::filesystem::exists(status)) {
      step.previous = file.temporary;
      step.previous += ".old";
      kept = KeepPrevious(file.target, step.previous);
      if (kept == Kept::Failed) failure = errno;
    }
    if (failure == 0 && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
      failure = errno;
      if (!step.previous.empty() && kept == Kept::Linked) ::unlink(step.previous.c_str());
      if (!step.previous.empty() && kept == Kept::Moved) ::rename(step.previous.c_str(), file.target.c_str());
    }
    if (failure != 0) {
      PutBack(replaced);
      throw BackupError("Het bestand \"" + file.target.string() + "\" kon niet teruggezet worden (" +
                        std::strerror(failure) + "); er is niets overschreven.");
    }
    replaced.push_back(step);
  }
  for (const Replaced& step : replaced) {
    if (!step.previous.empty()) ::unlink(step.previous.c_str());
  }
  files_.clear();
}

}  // namespace tavinor::backup
