#include "backup/core/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "backup/core/errors.h"

namespace tavinor::backup {
namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr int kDeflateLevel = 6;

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string SystemError(int error) { return std::strerror(error); }

// Reads up to `size` bytes; returns the count (0 at the end) or -1 with errno.
ssize_t ReadSome(int fd, void* data, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool WriteAllAt(int fd, const void* data, size_t size, uint64_t offset) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The archive opened with libzip's flags; a clear error when it cannot be.
zip_t* OpenZip(const std::filesystem::path& archive, int flags) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), flags, &error);
  if (zip == nullptr) {
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    const std::string why = zip_error_strerror(&details);
    zip_error_fini(&details);
    throw BackupError("Het bestand " + Quoted(archive) + " kan niet als zip-bestand geopend worden (" +
                      why + ").");
  }
  return zip;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

ZipReader::ZipReader(const std::filesystem::path& archive) : path_(archive), zip_(OpenZip(archive, ZIP_RDONLY)) {}

ZipReader::~ZipReader() {
  if (zip_ != nullptr) zip_discard(zip_);
}

int64_t ZipReader::entry_count() const { return zip_get_num_entries(zip_, 0); }

std::string ZipReader::name(int64_t index) const {
  const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
  return name == nullptr ? std::string() : std::string(name);
}

uint64_t ZipReader::size(int64_t index) const {
  zip_stat_t st;
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      (st.valid & ZIP_STAT_SIZE) == 0) {
    return 0;
  }
  return st.size;
}

std::optional<int64_t> ZipReader::Find(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
  if (index < 0) return std::nullopt;
  return index;
}

std::string ZipReader::comment() const {
  int length = 0;
  const char* comment = zip_get_archive_comment(zip_, &length, ZIP_FL_ENC_RAW);
  return comment == nullptr || length <= 0 ? std::string()
                                           : std::string(comment, static_cast<size_t>(length));
}

void ZipReader::ExtractTo(int64_t index, const std::filesystem::path& target,
                          const std::function<void(uint64_t)>& on_bytes) const {
  const std::string entry = name(index);
  zip_stat_t st;
  zip_stat_init(&st);
  zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st);
  zip_file_t* in = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (in == nullptr) {
    throw BackupError("Het bestand \"" + entry + "\" in " + Quoted(path_) +
                      " kan niet gelezen worden (" + zip_strerror(zip_) + ").");
  }
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  FileDescriptor out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) {
    const int error = errno;
    zip_fclose(in);
    throw BackupError("In de map " + Quoted(target.parent_path()) +
                      " kan niet geschreven worden (" + SystemError(error) + ").");
  }
  std::string failure;
  // Below malloc's mmap threshold, so restoring many small files reuses it.
  constexpr size_t kExtractChunk = 64 * 1024;
  std::unique_ptr<char[]> buffer(new char[kExtractChunk]);
  for (;;) {
    const zip_int64_t n = zip_fread(in, buffer.get(), kExtractChunk);
    if (n < 0) {
      failure = "het bestand \"" + entry + "\" in de backup is beschadigd (" +
                zip_error_strerror(zip_file_get_error(in)) + ")";
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out.get(), buffer.get(), static_cast<size_t>(n))) {
      failure = SystemError(errno);
      break;
    }
    if (on_bytes) on_bytes(static_cast<uint64_t>(n));
  }
  zip_fclose(in);
  if (failure.empty()) {
    ::fchmod(out.get(), 0666 & ~CurrentUmask());
    if (st.valid & ZIP_STAT_MTIME) {
      const timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
      ::futimens(out.get(), times);
    }
    if (::close(out.release()) != 0) failure = SystemError(errno);
  }
  if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0) failure = SystemError(errno);
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    throw BackupError("Het bestand " + Quoted(target) + " kon niet teruggezet worden: " + failure +
                      ".");
  }
}

// ---------------------------------------------------------------------------
// Writing

// The compressed (or stored) data of every added file, one after the other in
// an unnamed temporary file beside the archive, so that memory stays small
// whatever the number and size of the files.
// The buffers and the deflate state are made once and reused for every file:
// fresh ones per file cost more than compressing a small table.
struct ZipUpdate::Spill {
  Spill() : input(new unsigned char[kChunk]), output(new unsigned char[kChunk]) {}
  ~Spill() {
    if (deflating) deflateEnd(&stream);
    if (fd >= 0) ::close(fd);
  }
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  int fd = -1;
  uint64_t end = 0;
  std::unique_ptr<unsigned char[]> input;
  std::unique_ptr<unsigned char[]> output;
  z_stream stream{};
  bool deflating = false;
};

namespace {

// One added file's data in the spill, as libzip reads it at commit.
struct SpilledEntry {
  std::shared_ptr<ZipUpdate::Spill> spill;
  uint64_t offset = 0;
  uint64_t stored_size = 0;  // bytes in the spill
  uint64_t size = 0;         // uncompressed
  uint32_t crc = 0;
  bool deflated = false;
  time_t mtime = 0;
  uint64_t position = 0;
  zip_error_t error;
};

zip_int64_t SpilledEntrySource(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* entry = static_cast<SpilledEntry*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      entry->position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const uint64_t count = std::min<uint64_t>(length, entry->stored_size - entry->position);
      auto* p = static_cast<char*>(data);
      uint64_t done = 0;
      while (done < count) {
        const ssize_t n = ::pread(entry->spill->fd, p + done, count - done,
                                  static_cast<off_t>(entry->offset + entry->position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          zip_error_set(&entry->error, ZIP_ER_READ, n < 0 ? errno : EIO);
          return -1;
        }
        done += static_cast<uint64_t>(n);
      }
      entry->position += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_MTIME;
      st->size = entry->size;
      st->comp_size = entry->stored_size;
      st->comp_method = entry->deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
      st->crc = entry->crc;
      st->mtime = entry->mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&entry->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&entry->error);
      delete entry;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Copies the file into the spill at `offset` as it stands; returns its size
// and CRC. Throws BackupError.
void CopyStored(ZipUpdate::Spill& spill, uint64_t offset, const std::filesystem::path& file,
                uint64_t& size, uint32_t& crc) {
  FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    throw BackupError("Het bestand " + Quoted(file) + " kan niet gelezen worden (" +
                      SystemError(errno) + ").");
  }
  unsigned char* buffer = spill.input.get();
  size = 0;
  uLong sum = crc32(0, nullptr, 0);
  for (;;) {
    const ssize_t n = ReadSome(in.get(), buffer, kChunk);
    if (n < 0) {
      throw BackupError("Het bestand " + Quoted(file) + " kan niet gelezen worden (" +
                        SystemError(errno) + ").");
    }
    if (n == 0) break;
    sum = crc32(sum, buffer, static_cast<uInt>(n));
    if (!WriteAllAt(spill.fd, buffer, static_cast<size_t>(n), offset + size)) {
      throw BackupError("De backup kan niet geschreven worden (" + SystemError(errno) + ").");
    }
    size += static_cast<uint64_t>(n);
  }
  crc = static_cast<uint32_t>(sum);
}

// Deflates the file into the spill at `offset`, or copies it when deflating
// does not make it smaller. Throws BackupError.
void Pack(ZipUpdate::Spill& spill, const std::filesystem::path& file, SpilledEntry& entry,
          const std::function<void(uint64_t)>& on_bytes) {
  FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0) {
    throw BackupError("Het bestand " + Quoted(file) + " kan niet gelezen worden (" +
                      SystemError(errno) + ").");
  }
  entry.mtime = info.st_mtime;
  entry.offset = spill.end;

  if (!spill.deflating) {
    if (deflateInit2(&spill.stream, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw BackupError("De compressie kan niet gestart worden.");
    }
    spill.deflating = true;
  } else if (deflateReset(&spill.stream) != Z_OK) {
    throw BackupError("De compressie kan niet gestart worden.");
  }
  z_stream& stream = spill.stream;
  unsigned char* input = spill.input.get();
  unsigned char* output = spill.output.get();
  uLong sum = crc32(0, nullptr, 0);
  uint64_t size = 0;
  uint64_t written = 0;
  std::string failure;
  bool finished = false;
  while (!finished && failure.empty()) {
    const ssize_t n = ReadSome(in.get(), input, kChunk);
    if (n < 0) {
      failure = "Het bestand " + Quoted(file) + " kan niet gelezen worden (" + SystemError(errno) + ").";
      break;
    }
    sum = crc32(sum, input, static_cast<uInt>(n));
    size += static_cast<uint64_t>(n);
    const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = input;
    stream.avail_in = static_cast<uInt>(n);
    do {
      stream.next_out = output;
      stream.avail_out = static_cast<uInt>(kChunk);
      const int status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) {
        failure = "De compressie van " + Quoted(file) + " is mislukt.";
        break;
      }
      const size_t produced = kChunk - stream.avail_out;
      if (!WriteAllAt(spill.fd, output, produced, entry.offset + written)) {
        failure = "De backup kan niet geschreven worden (" + SystemError(errno) + ").";
        break;
      }
      written += produced;
      finished = status == Z_STREAM_END;
    } while (stream.avail_out == 0 && !finished);
    if (on_bytes && n > 0) on_bytes(static_cast<uint64_t>(n));
  }
  if (!failure.empty()) throw BackupError(failure);

  entry.size = size;
  entry.crc = static_cast<uint32_t>(sum);
  if (written < size) {
    entry.deflated = true;
    entry.stored_size = written;
  } else {
    // Deflating did not pay: store the bytes, read again from the file.
    uint64_t stored_size = 0;
    uint32_t stored_crc = 0;
    CopyStored(spill, entry.offset, file, stored_size, stored_crc);
    if (stored_size != size || stored_crc != entry.crc) {
      throw BackupError("Het bestand " + Quoted(file) +
                        " veranderde terwijl het gelezen werd; maak de backup opnieuw.");
    }
    entry.deflated = false;
    entry.stored_size = size;
  }
  spill.end = entry.offset + entry.stored_size;
}

std::shared_ptr<ZipUpdate::Spill> OpenSpill(const std::filesystem::path& folder) {
  auto spill = std::make_shared<ZipUpdate::Spill>();
  const std::string dir = folder.empty() ? std::string(".") : folder.string();
  spill->fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spill->fd < 0) {
    // File systems without unnamed temporary files: a named one, unlinked at once.
    std::string name = (std::filesystem::path(dir) / ".backup-spill.XXXXXX").string();
    spill->fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (spill->fd >= 0) ::unlink(name.c_str());
  }
  if (spill->fd < 0) {
    throw BackupError("In de map " + Quoted(dir) + " kan niet geschreven worden (" +
                      SystemError(errno) + ").");
  }
  return spill;
}

struct CommitProgress {
  const FractionCallback* callback;
};

void OnCommitProgress(zip_t*, double fraction, void* user) {
  const auto* progress = static_cast<CommitProgress*>(user);
  if (progress->callback != nullptr && *progress->callback) (*progress->callback)(fraction);
}

}  // namespace

ZipUpdate::ZipUpdate(const std::filesystem::path& archive) : path_(archive), zip_(OpenZip(archive, ZIP_CREATE)) {}

ZipUpdate::~ZipUpdate() {
  if (zip_ != nullptr) zip_discard(zip_);
}

int64_t ZipUpdate::entry_count() const { return zip_get_num_entries(zip_, 0); }

bool ZipUpdate::Add(const std::filesystem::path& file,
                    const std::function<void(uint64_t)>& on_bytes) {
  const std::string name = file.filename().string();
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    throw BackupError("Het bestand " + Quoted(file) + " kan niet gelezen worden (" +
                      SystemError(errno) + ").");
  }
  const zip_int64_t existing = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
  if (existing >= 0) {
    zip_stat_t st;
    // Entry times have a resolution of two seconds.
    const time_t file_time = info.st_mtime - (info.st_mtime % 2);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(existing), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_MTIME) != 0 && file_time <= st.mtime) {
      return false;
    }
  }
  if (!spill_) spill_ = OpenSpill(path_.parent_path());

  auto* entry = new SpilledEntry;
  zip_error_init(&entry->error);
  entry->spill = spill_;
  try {
    Pack(*spill_, file, *entry, on_bytes);
  } catch (...) {
    zip_error_fini(&entry->error);
    delete entry;
    throw;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(SpilledEntrySource, entry, &error);
  if (source == nullptr) {
    zip_error_fini(&entry->error);
    delete entry;
    throw BackupError(std::string("De backup kan niet gemaakt worden (") + zip_error_strerror(&error) + ").");
  }
  zip_int64_t index = existing;
  if (existing >= 0) {
    if (zip_file_replace(zip_, static_cast<zip_uint64_t>(existing), source, 0) != 0) index = -1;
  } else {
    index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_GUESS);
  }
  if (index < 0) {
    zip_source_free(source);
    throw BackupError("Het bestand " + Quoted(file) + " kan niet aan de backup toegevoegd worden (" +
                      zip_strerror(zip_) + ").");
  }
  // The source owns the entry now; it stays alive until the commit.
  const bool deflated = entry->deflated;
  zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index),
                           deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                           deflated ? kDeflateLevel : 0);
  return true;
}

void ZipUpdate::SetComment(const std::string& bytes) {
  comment_ = bytes.substr(0, 65535);
  // libzip takes only ASCII or UTF-8 comments; other 8-bit text goes in as
  // a placeholder of the same length and is written over it after the commit.
  std::string placeholder = comment_;
  for (char& c : placeholder) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  if (zip_set_archive_comment(zip_, placeholder.data(), static_cast<zip_uint16_t>(placeholder.size())) != 0) {
    throw BackupError(std::string("Het commentaar van de backup kan niet gezet worden (") +
                      zip_strerror(zip_) + ").");
  }
}

void ZipUpdate::Commit(const FractionCallback& progress) {
  CommitProgress state{&progress};
  if (progress) {
    zip_register_progress_callback_with_state(zip_, 0.01, OnCommitProgress, nullptr, &state);
  }
  if (zip_close(zip_) != 0) {
    const std::string why = zip_strerror(zip_);
    zip_discard(zip_);
    zip_ = nullptr;
    spill_.reset();
    throw BackupError("De backup " + Quoted(path_) + " kon niet geschreven worden (" + why + ").");
  }
  zip_ = nullptr;
  spill_.reset();
  if (std::any_of(comment_.begin(), comment_.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    PatchComment();
  }
}

void ZipUpdate::PatchComment() const {
  // The comment is the last thing in the file, right after the end record.
  FileDescriptor fd(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 ||
      static_cast<uint64_t>(info.st_size) < comment_.size() + 22) {
    throw BackupError("Het commentaar van de backup " + Quoted(path_) + " kan niet geschreven worden.");
  }
  const uint64_t at = static_cast<uint64_t>(info.st_size) - comment_.size();
  std::string stored(comment_.size(), '\0');
  std::string placeholder = comment_;
  for (char& c : placeholder) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  if (::pread(fd.get(), stored.data(), stored.size(), static_cast<off_t>(at)) !=
          static_cast<ssize_t>(stored.size()) ||
      stored != placeholder ||
      !WriteAllAt(fd.get(), comment_.data(), comment_.size(), at)) {
    throw BackupError("Het commentaar van de backup " + Quoted(path_) + " kan niet geschreven worden.");
  }
}

}  // namespace tavinor::backup
