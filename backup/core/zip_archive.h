#pragma once
// Backup archives over libzip: flat entries, freshened by date, each deflated
// at level 6 or stored, whichever is smaller; written whole, comment
// included, to a temporary file that is renamed into place as the last step;
// read back entry by entry into temporary files beside their targets.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct zip zip_t;

namespace tavinor::backup {

// Fraction of the work done, 0..1.
using FractionCallback = std::function<void(double)>;

// An archive opened for reading. Throws BackupError when the file is missing
// or is not a zip archive.
class ZipReader {
 public:
  explicit ZipReader(const std::filesystem::path& archive);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  int64_t entry_count() const;
  // The name as UTF-8: as stored when marked UTF-8, else read as Windows-1252
  // (the backups of the Windows program carry their names so).
  std::string name(int64_t index) const;
  uint64_t size(int64_t index) const;  // uncompressed, as declared
  // The index of the entry of that name, letter case ignored; nothing when absent.
  std::optional<int64_t> Find(const std::string& name) const;
  // The archive comment as stored (8-bit text); empty when there is none.
  std::string comment() const;

  // Writes the entry, checked against its CRC and declared size, with its
  // date into a new temporary file beside `target` and returns that file's
  // path; `target` itself is not touched. `on_bytes` gets each chunk's size.
  // Throws BackupError; then no temporary file is left.
  std::filesystem::path ExtractToTemporary(int64_t index, const std::filesystem::path& target,
                                           const std::function<void(uint64_t)>& on_bytes = {}) const;

 private:
  std::filesystem::path path_;
  zip_t* zip_ = nullptr;
};

// An archive being made or extended. Nothing on disk changes before Commit;
// an update that is not committed is abandoned.
class ZipUpdate {
 public:
  // Opens the archive, or starts a new one when the file does not exist.
  // Throws BackupError when an existing file is not a zip archive.
  explicit ZipUpdate(const std::filesystem::path& archive);
  ~ZipUpdate();
  ZipUpdate(const ZipUpdate&) = delete;
  ZipUpdate& operator=(const ZipUpdate&) = delete;

  int64_t entry_count() const;

  // Adds the file as an entry at the root named after its file name. An
  // entry of that name (letter case ignored) is replaced only when the file is
  // newer. The file is read and compressed now; `on_bytes` gets each chunk's
  // size. Returns true when the entry was added or replaced. Throws BackupError.
  bool Add(const std::filesystem::path& file, const std::function<void(uint64_t)>& on_bytes = {});

  // The archive comment, as 8-bit text (at most 65535 bytes).
  void SetComment(const std::string& bytes);

  // Writes the whole archive, comment included, to a temporary file beside
  // it and renames that into place. Throws BackupError; then the file on disk
  // is as it was before.
  void Commit(const FractionCallback& progress = {});

  // The compressed data of the added files until the commit (internal).
  struct Spill;
  // The archive file as libzip reads and rewrites it (internal).
  struct ArchiveFile;

 private:
  std::filesystem::path path_;
  ArchiveFile* file_ = nullptr;  // owned by zip_
  zip_t* zip_ = nullptr;
  std::shared_ptr<Spill> spill_;
};

}  // namespace tavinor::backup
