/*
 * Reads backup zip archives and writes changes to them through libzip. ZipReader opens an archive
 * read-only, finds entries by name in any letter case, and extracts one entry at a time into a
 * hidden temporary file beside its target, checking the bytes against the size the archive
 * declares. ZipUpdate puts the archive behind its own libzip source (ArchiveFile), so that libzip
 * reads the old file and writes the new one to a temporary file. That file is renamed over the
 * archive only at the end. Each Add compresses a file at once into a shared spill file and hands
 * libzip a source (SpilledEntry) that replays those bytes. The order of calls is: construct, then
 * Add and SetComment, then one Commit.
 */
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
#include "backup/core/folders.h"
#include "platform/remoting/ansi_text.h"
#include "platform/values/text.h"

namespace tavinor::backup {
namespace {

// Size of each of the spill's two buffers, and of each read from an added file.
constexpr size_t kChunk = 256 * 1024;
// zlib's default trade of speed against size; Add gives it to libzip as the entry's level when the
// data is deflated.
constexpr int kDeflateLevel = 6;

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Texts of the C library for errno values, used inside the Dutch messages.
std::string SystemError(int error) { return std::strerror(error); }

// Reads up to `size` bytes; returns the count (0 at the end) or -1 with errno.
ssize_t ReadSome(int fd, void* data, size_t size) {
  // A read cut short by a signal is retried; any other result goes back to the caller.
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
// Returns the count, or -1 with errno.
ssize_t ReadAllAt(int fd, void* data, size_t size, uint64_t offset) {
  // Loops because pread may return fewer bytes than asked before the end of the file.
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// A zero-byte write counts as failure, so the loop cannot spin for ever on a device that accepts
// nothing.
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

// Owns one descriptor and closes it on scope exit; release() hands it over so the caller can close
// it and check the result.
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

// umask can only be read by setting it, so it is set to 0 and put straight back.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The archive opened with libzip's flags; a clear error when it cannot be.
zip_t* OpenZip(const std::filesystem::path& archive, int flags) {
  // libzip reports only a code here; it is turned into libzip's own message text for the user.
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

// The entry's name as UTF-8. libzip hands out names not marked UTF-8 as code
// page 437 ("Mⁿller"); ours are the Windows program's Windows-1252.
std::string EntryName(zip_t* zip, zip_uint64_t index) {
  // The raw bytes as stored; nullptr (an invalid index) gives an empty name.
  const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
  if (raw == nullptr) return {};
  const std::string bytes = raw;
  // Pure ASCII reads the same in every encoding, so it needs no check.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return bytes;
  }
  // Read strictly, only a name marked UTF-8 comes back as it is stored.
  const char* strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
  if (strict != nullptr && bytes == strict) return bytes;
  return Windows1252ToUtf8(bytes);
}

// The index of the entry of that name, letter case ignored; -1 when absent.
zip_int64_t LocateEntry(zip_t* zip, const std::string& name) {
  // A linear scan over all entries; when names differ only in letter case, the lowest index wins.
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (EqualsIgnoringAsciiCase(EntryName(zip, static_cast<zip_uint64_t>(i)), name)) return i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

ZipReader::ZipReader(const std::filesystem::path& archive) : path_(archive), zip_(OpenZip(archive, ZIP_RDONLY)) {}

// Discarding closes a read-only archive without writing anything.
ZipReader::~ZipReader() {
  if (zip_ != nullptr) zip_discard(zip_);
}

int64_t ZipReader::entry_count() const { return zip_get_num_entries(zip_, 0); }

std::string ZipReader::name(int64_t index) const { return EntryName(zip_, static_cast<zip_uint64_t>(index)); }

// Returns 0 both for an empty entry and when the size is unknown or the index is invalid.
uint64_t ZipReader::size(int64_t index) const {
  zip_stat_t st;
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      (st.valid & ZIP_STAT_SIZE) == 0) {
    return 0;
  }
  return st.size;
}

std::optional<int64_t> ZipReader::Find(const std::string& name) const {
  const zip_int64_t index = LocateEntry(zip_, name);
  if (index < 0) return std::nullopt;
  return index;
}

// The comment's raw bytes, not converted to UTF-8; an archive without a comment gives an empty
// string.
std::string ZipReader::comment() const {
  int length = 0;
  const char* comment = zip_get_archive_comment(zip_, &length, ZIP_FL_ENC_RAW);
  return comment == nullptr || length <= 0 ? std::string()
                                           : std::string(comment, static_cast<size_t>(length));
}

// Streams one entry into a new hidden file in the target's folder and returns that file's path.
// The target itself is never touched. On any failure the temporary file is removed and BackupError
// is thrown; on success the caller owns the file.
std::filesystem::path ZipReader::ExtractToTemporary(int64_t index, const std::filesystem::path& target,
                                                    const std::function<void(uint64_t)>& on_bytes) const {
  const std::string entry = name(index);
  zip_stat_t st;
  zip_stat_init(&st);
  // The record is initialised first, so when the stat fails its valid bits are clear, `declared`
  // becomes 0, and any entry with data fails as larger than declared.
  zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st);
  const uint64_t declared = (st.valid & ZIP_STAT_SIZE) != 0 ? st.size : 0;
  zip_file_t* in = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (in == nullptr) {
    throw BackupError("Het bestand \"" + entry + "\" in " + Quoted(path_) +
                      " kan niet gelezen worden (" + zip_strerror(zip_) + ").");
  }
  // Kept in the target's folder so a later rename stays on one file system; "/d/a.dat" gives
  // "/d/.a.dat.XXXXXX", where mkostemp fills in the X's.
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
  uint64_t written = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(in, buffer.get(), kExtractChunk);
    if (n < 0) {
      failure = "het bestand \"" + entry + "\" in de backup is beschadigd (" +
                zip_error_strerror(zip_file_get_error(in)) + ")";
      break;
    }
    if (n == 0) break;
    // The free room was checked against the declared size: more is damage.
    if (written + static_cast<uint64_t>(n) > declared) {
      failure = "het bestand \"" + entry + "\" in de backup is beschadigd (groter dan opgegeven)";
      break;
    }
    if (!WriteAll(out.get(), buffer.get(), static_cast<size_t>(n))) {
      failure = SystemError(errno);
      break;
    }
    written += static_cast<uint64_t>(n);
    // Reports each chunk as written, in uncompressed bytes.
    if (on_bytes) on_bytes(static_cast<uint64_t>(n));
  }
  zip_fclose(in);
  // Also catches a stream that ends early, for example 80 bytes written against 100 declared.
  if (failure.empty() && written != declared) {
    failure = "het bestand \"" + entry + "\" in de backup is beschadigd (korter dan opgegeven)";
  }
  if (failure.empty()) {
    ::fchmod(out.get(), 0666 & ~CurrentUmask());
    if (st.valid & ZIP_STAT_MTIME) {
      // Access and change time both get the entry's time, with whole seconds only.
      const timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
      ::futimens(out.get(), times);
    }
    // Closing can report a write error that was put off until then, so its result is checked.
    if (::close(out.release()) != 0) failure = SystemError(errno);
  }
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    throw BackupError("Het bestand " + Quoted(target) + " kon niet teruggezet worden: " + failure +
                      ".");
  }
  return temp;
}

// ---------------------------------------------------------------------------
// Writing

// The compressed (or stored) data of every added file, one after the other in
// an unnamed temporary file beside the archive, so that memory stays small
// whatever the number and size of the files.
// The buffers and the deflate state are made once and reused for every file:
// fresh ones per file cost more than compressing a small table.
struct ZipUpdate::Spill {
  // Each buffer holds kChunk bytes: `input` for file data, `output` for deflate's result.
  Spill() : input(new unsigned char[kChunk]), output(new unsigned char[kChunk]) {}
  ~Spill() {
    // deflateEnd only after a successful deflateInit2, which `deflating` records.
    if (deflating) deflateEnd(&stream);
    if (fd >= 0) ::close(fd);
  }
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  int fd = -1;
  // The first free byte of the spill; each packed file is written from here, and only a successful
  // Pack moves it on.
  uint64_t end = 0;
  std::unique_ptr<unsigned char[]> input;
  std::unique_ptr<unsigned char[]> output;
  // Zero-initialised, so zlib uses its default allocators.
  z_stream stream{};
  bool deflating = false;
};

namespace {

// One added file's data in the spill, as libzip reads it at commit.
struct SpilledEntry {
  // Shared, so the spill stays open as long as any entry's source is alive, even after ZipUpdate
  // lets go of it.
  std::shared_ptr<ZipUpdate::Spill> spill;
  uint64_t offset = 0;
  uint64_t stored_size = 0;  // bytes in the spill
  uint64_t size = 0;         // uncompressed
  uint32_t crc = 0;
  bool deflated = false;
  time_t mtime = 0;
  // Read cursor within this entry's bytes; reset on each open.
  uint64_t position = 0;
  zip_error_t error;
};

zip_int64_t SpilledEntrySource(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* entry = static_cast<SpilledEntry*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // libzip may open the source more than once; each open starts again at the first byte.
      entry->position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Clamped to what is left of the entry, so the read returns 0 at its end.
      const uint64_t count = std::min<uint64_t>(length, entry->stored_size - entry->position);
      const ssize_t n = ReadAllAt(entry->spill->fd, data, count, entry->offset + entry->position);
      // A short read means the spill lost data; it is reported as EIO, as no errno is set then.
      if (n < 0 || static_cast<uint64_t>(n) != count) {
        zip_error_set(&entry->error, ZIP_ER_READ, n < 0 ? errno : EIO);
        return -1;
      }
      entry->position += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // The sizes, method and CRC of the bytes this source hands out, as Pack worked them out.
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
    // libzip calls this when it is done with the source; the entry, and its hold on the spill, end
    // here.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&entry->error);
      delete entry;
      return 0;
    // No seek or write: libzip reads this source once from the start.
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
  // Reuses the spill's input buffer, so no buffer is made per file.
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
    // Writes over the spill at `offset`, which in Pack is where the deflated bytes of the same
    // file already lie.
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
  // Each file goes right after the previous one's bytes in the spill.
  entry.offset = spill.end;

  if (!spill.deflating) {
    // Window bits of -15 give raw deflate data without zlib's header and checksum, which is what a
    // zip entry holds.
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
  // Each round reads one chunk and feeds it to deflate; a read of 0 marks the end and asks deflate
  // to finish.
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
    // Drains deflate until it leaves room in the output buffer, meaning it has taken all the
    // input; while finishing it runs until the stream ends.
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
    // Progress counts bytes read from the file, not bytes written to the spill.
    if (on_bytes && n > 0) on_bytes(static_cast<uint64_t>(n));
  }
  if (!failure.empty()) throw BackupError(failure);

  entry.size = size;
  entry.crc = static_cast<uint32_t>(sum);
  // Only a real saving keeps the deflated form. An empty file stays stored, since deflate still
  // writes an end block, so `written` exceeds a size of 0.
  if (written < size) {
    entry.deflated = true;
    entry.stored_size = written;
  } else {
    // Deflating did not pay: store the bytes, read again from the file.
    uint64_t stored_size = 0;
    uint32_t stored_crc = 0;
    // Reads the file again and overwrites the deflated bytes at the same offset with the plain
    // ones.
    CopyStored(spill, entry.offset, file, stored_size, stored_crc);
    // Size and CRC must match the first pass, otherwise the stored bytes would not match the CRC
    // recorded for the entry.
    if (stored_size != size || stored_crc != entry.crc) {
      throw BackupError("Het bestand " + Quoted(file) +
                        " veranderde terwijl het gelezen werd; maak de backup opnieuw.");
    }
    entry.deflated = false;
    entry.stored_size = size;
  }
  // When an exception is thrown, `end` does not move, so the next file overwrites whatever this
  // one left behind.
  spill.end = entry.offset + entry.stored_size;
}

// The spill lives in the archive's folder, so its room is taken from the same disk as the archive.
std::shared_ptr<ZipUpdate::Spill> OpenSpill(const std::filesystem::path& folder) {
  auto spill = std::make_shared<ZipUpdate::Spill>();
  // An archive given as a bare file name has an empty parent; the current folder is meant.
  const std::string dir = folder.empty() ? std::string(".") : folder.string();
  // O_TMPFILE gives a file without a name, which vanishes when its descriptor is closed.
  spill->fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spill->fd < 0) {
    // File systems without unnamed temporary files: a named one, unlinked at once.
    std::string name = (std::filesystem::path(dir) / ".backup-spill.XXXXXX").string();
    spill->fd = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked at once, so this one too disappears once the last descriptor is closed.
    if (spill->fd >= 0) ::unlink(name.c_str());
  }
  if (spill->fd < 0) {
    throw BackupError("In de map " + Quoted(dir) + " kan niet geschreven worden (" +
                      SystemError(errno) + ").");
  }
  return spill;
}

// Placeholder for the 8-bit comment: libzip takes only ASCII or UTF-8 ones.
std::string AsciiPlaceholder(std::string bytes) {
  for (char& c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return bytes;
}

// Passed to libzip as a void pointer, so that the callback can be reached from OnCommitProgress.
struct CommitProgress {
  const FractionCallback* callback;
};

void OnCommitProgress(zip_t*, double fraction, void* user) {
  const auto* progress = static_cast<CommitProgress*>(user);
  // An empty std::function is never called.
  if (progress->callback != nullptr && *progress->callback) (*progress->callback)(fraction);
}

}  // namespace

// The archive file as libzip sees it: read from the file as it stands, and
// rewritten into a temporary file beside it. The commit finishes that file,
// writing the 8-bit comment over libzip's placeholder, and renames it into
// place as its very last step, so a failure anywhere leaves the old archive.
struct ZipUpdate::ArchiveFile {
  // Removes a temporary file that was never committed, such as when the update is thrown away.
  ~ArchiveFile() {
    if (in >= 0) ::close(in);
    Rollback();
  }
  // Ends a write attempt: the new file is closed and removed, and the archive stays untouched.
  void Rollback() {
    if (out >= 0) ::close(out);
    out = -1;
    if (!out_path.empty()) ::unlink(out_path.c_str());
    out_path.clear();
  }
  // Keeps the error for libzip to fetch with ZIP_SOURCE_ERROR, and returns libzip's failure value.
  zip_int64_t Fail(int zip_error, int system_error) {
    zip_error_set(&error, zip_error, system_error);
    return -1;
  }
  zip_int64_t Commit();

  std::filesystem::path path;
  int in = -1;  // the archive as it stands; -1 when it does not exist yet
  uint64_t in_size = 0;
  time_t in_mtime = 0;
  mode_t mode = 0;  // of the archive, kept by the new file
  // Read position within the existing archive.
  uint64_t offset = 0;
  int out = -1;
  std::string out_path;
  std::string comment;  // the 8-bit comment to write over libzip's placeholder
  zip_error_t error;
};

zip_int64_t ZipUpdate::ArchiveFile::Commit() {
  if (!comment.empty()) {
    // The comment is the last thing in the file, right after the end record.
    const std::string placeholder = AsciiPlaceholder(comment);
    struct stat info {};
    if (::fstat(out, &info) != 0) return Fail(ZIP_ER_WRITE, errno);
    std::string stored(comment.size(), '\0');
    // With a 30-byte comment in a 1000-byte file, the comment lies at bytes 970 to 999.
    const uint64_t at = static_cast<uint64_t>(info.st_size) - comment.size();
    // 22 bytes is the smallest end record of a zip file. If the bytes at the end are not exactly
    // the placeholder, the layout is not as expected and nothing is written over it.
    if (static_cast<uint64_t>(info.st_size) < comment.size() + 22 ||
        ReadAllAt(out, stored.data(), stored.size(), at) != static_cast<ssize_t>(stored.size()) ||
        stored != placeholder) {
      return Fail(ZIP_ER_INCONS, 0);
    }
    if (!WriteAllAt(out, comment.data(), comment.size(), at)) return Fail(ZIP_ER_WRITE, errno);
  }
  // The new file is closed before the rename, and a failed close counts as a failed write.
  const int closing = ::close(out);
  out = -1;
  if (closing != 0) return Fail(ZIP_ER_WRITE, errno);
  // On one file system the rename replaces the archive in one step, so readers see either the old
  // file or the new one.
  if (::rename(out_path.c_str(), path.c_str()) != 0) return Fail(ZIP_ER_RENAME, errno);
  // Cleared so that Rollback, called by the destructor, has nothing left to unlink.
  out_path.clear();
  return 0;
}

namespace {

zip_int64_t ArchiveFileSource(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* file = static_cast<ZipUpdate::ArchiveFile*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      file->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // A position past the end gives a count of 0 instead of an underflow.
      const uint64_t count = std::min<uint64_t>(length, file->in_size - std::min(file->offset, file->in_size));
      const ssize_t n = ReadAllAt(file->in, data, count, file->offset);
      if (n < 0) return file->Fail(ZIP_ER_READ, errno);
      file->offset += static_cast<uint64_t>(n);
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_SEEK: {
      // libzip's helper works out the new position from offset and whence, and sets the error
      // itself when it is out of range.
      const zip_int64_t at = zip_source_seek_compute_offset(file->offset, file->in_size, data, length, &file->error);
      if (at < 0) return -1;
      file->offset = static_cast<uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(file->offset);
    case ZIP_SOURCE_STAT: {
      // libzip takes "no such file" as the sign to start a new archive.
      if (file->in < 0) return file->Fail(ZIP_ER_READ, ENOENT);
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      st->size = file->in_size;
      st->mtime = file->in_mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_BEGIN_WRITE: {
      // Drops any earlier unfinished attempt before a new temporary file is made.
      file->Rollback();
      std::string temp = (file->path.parent_path() / ("." + file->path.filename().string() + ".XXXXXX")).string();
      file->out = ::mkostemp(temp.data(), O_CLOEXEC);
      if (file->out < 0) return file->Fail(ZIP_ER_TMPOPEN, errno);
      file->out_path = temp;
      ::fchmod(file->out, file->mode);
      return 0;
    }
    case ZIP_SOURCE_WRITE:
      // Writes at the current position of the temporary file, which SEEK_WRITE may have moved.
      if (!WriteAll(file->out, data, length)) return file->Fail(ZIP_ER_WRITE, errno);
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
      const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &file->error);
      if (args == nullptr) return -1;
      if (::lseek(file->out, static_cast<off_t>(args->offset), args->whence) < 0) {
        return file->Fail(ZIP_ER_SEEK, errno);
      }
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      const off_t at = ::lseek(file->out, 0, SEEK_CUR);
      if (at < 0) return file->Fail(ZIP_ER_TELL, errno);
      return static_cast<zip_int64_t>(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
      return file->Commit();
    case ZIP_SOURCE_ROLLBACK_WRITE:
      file->Rollback();
      return 0;
    case ZIP_SOURCE_REMOVE:
      // An archive that is already gone counts as removed.
      if (::unlink(file->path.c_str()) != 0 && errno != ENOENT) return file->Fail(ZIP_ER_REMOVE, errno);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&file->error, data, length);
    // The source owns the ArchiveFile, so it is deleted here and not by ZipUpdate.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&file->error);
      delete file;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
          ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_BEGIN_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE,
          ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      return file->Fail(ZIP_ER_OPNOTSUPP, 0);
  }
}

}  // namespace

// Sets up the ArchiveFile behind a libzip source and opens the archive through it. Until the
// source exists, this constructor frees the ArchiveFile itself; after that, freeing the source
// frees it.
ZipUpdate::ZipUpdate(const std::filesystem::path& archive) : path_(archive) {
  auto* file = new ArchiveFile;
  zip_error_init(&file->error);
  file->path = archive;
  // The mode a new archive gets; an existing archive's own mode replaces it below.
  file->mode = 0666 & ~CurrentUmask();
  // A missing archive is allowed and leads to a new one; any other open error is thrown below.
  file->in = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (file->in < 0 && errno != ENOENT) {
    const int error = errno;
    zip_error_fini(&file->error);
    delete file;
    throw BackupError("Het bestand " + Quoted(archive) + " kan niet gelezen worden (" + SystemError(error) +
                      ").");
  }
  if (file->in >= 0 && ::fstat(file->in, &info) == 0) {
    file->in_size = static_cast<uint64_t>(info.st_size);
    file->in_mtime = info.st_mtime;
    // Only the permission bits, including setuid, setgid and sticky, and not the file type.
    file->mode = info.st_mode & 07777;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(ArchiveFileSource, file, &error);
  if (source == nullptr) {
    zip_error_fini(&file->error);
    delete file;
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw BackupError("De backup " + Quoted(archive) + " kan niet gemaakt worden (" + why + ").");
  }
  // With ZIP_CREATE, the "no such file" from ZIP_SOURCE_STAT makes libzip start an empty archive.
  zip_ = zip_open_from_source(source, ZIP_CREATE, &error);
  if (zip_ == nullptr) {
    zip_source_free(source);  // frees `file` too
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw BackupError("Het bestand " + Quoted(archive) + " kan niet als zip-bestand geopend worden (" + why +
                      ").");
  }
  zip_error_fini(&error);
  // Not owning: SetComment writes through it while the source keeps the object alive.
  file_ = file;
}

// Without a Commit, discarding frees the source, whose ArchiveFile removes any half-written file,
// so the archive stays as it was.
ZipUpdate::~ZipUpdate() {
  if (zip_ != nullptr) zip_discard(zip_);
}

int64_t ZipUpdate::entry_count() const { return zip_get_num_entries(zip_, 0); }

// Adds the file, or replaces its entry, under its bare file name. It returns false and does
// nothing when the entry is at least as new as the file.
bool ZipUpdate::Add(const std::filesystem::path& file,
                    const std::function<void(uint64_t)>& on_bytes) {
  // The folder is dropped, so files of the same name from different folders meet in one entry.
  const std::string name = file.filename().string();
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    throw BackupError("Het bestand " + Quoted(file) + " kan niet gelezen worden (" +
                      SystemError(errno) + ").");
  }
  const zip_int64_t existing = LocateEntry(zip_, name);
  if (existing >= 0) {
    zip_stat_t st;
    // Entry times have a resolution of two seconds.
    const time_t file_time = info.st_mtime - (info.st_mtime % 2);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(existing), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_MTIME) != 0 && file_time <= st.mtime) {
      return false;
    }
  }
  // The spill is made on the first file that is really packed, so an Add that only skips creates
  // no spill.
  if (!spill_) spill_ = OpenSpill(path_.parent_path());

  auto* entry = new SpilledEntry;
  zip_error_init(&entry->error);
  entry->spill = spill_;
  // Pack may throw after writing into the spill; the entry is freed here, and the spill's `end`
  // has not moved.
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
    // Replacing keeps the entry's index and name.
    if (zip_file_replace(zip_, static_cast<zip_uint64_t>(existing), source, 0) != 0) index = -1;
  } else {
    // libzip guesses the name's encoding from its bytes.
    index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_GUESS);
  }
  if (index < 0) {
    // The source was not taken by libzip, so freeing it frees the entry through ZIP_SOURCE_FREE.
    zip_source_free(source);
    throw BackupError("Het bestand " + Quoted(file) + " kan niet aan de backup toegevoegd worden (" +
                      zip_strerror(zip_) + ").");
  }
  // The source owns the entry now; it stays alive until the commit.
  const bool deflated = entry->deflated;
  // Records the method the spilled bytes already use; stored data gets level 0.
  zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index),
                           deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                           deflated ? kDeflateLevel : 0);
  return true;
}

void ZipUpdate::SetComment(const std::string& bytes) {
  // A zip comment has a 16-bit length, so at most 65535 bytes are kept.
  file_->comment = bytes.substr(0, 65535);
  // The 8-bit text goes in as a placeholder of the same length; the commit
  // writes the real bytes over it before the file takes the archive's place.
  const std::string placeholder = AsciiPlaceholder(file_->comment);
  if (zip_set_archive_comment(zip_, placeholder.data(), static_cast<zip_uint16_t>(placeholder.size())) != 0) {
    throw BackupError(std::string("Het commentaar van de backup kan niet gezet worden (") +
                      zip_strerror(zip_) + ").");
  }
}

void ZipUpdate::Commit(const FractionCallback& progress) {
  // Lives on the stack only during zip_close, the only time libzip calls the callback.
  CommitProgress state{&progress};
  if (progress) {
    // With a precision of 0.01, libzip calls back about once per hundredth of the work.
    zip_register_progress_callback_with_state(zip_, 0.01, OnCommitProgress, nullptr, &state);
  }
  // zip_close writes the whole new archive through the ArchiveFile source, and its COMMIT_WRITE
  // renames the file into place as the final step.
  if (zip_close(zip_) != 0) {
    const std::string why = zip_strerror(zip_);
    // After a failed close the update is thrown away; the archive file is still the old one.
    zip_discard(zip_);
    zip_ = nullptr;
    file_ = nullptr;
    spill_.reset();
    throw BackupError("De backup " + Quoted(path_) + " kon niet geschreven worden (" + why + ").");
  }
  // zip_close freed the archive and its sources on success, so only the pointers are cleared;
  // Commit ends the update.
  zip_ = nullptr;
  file_ = nullptr;
  spill_.reset();
}

}  // namespace tavinor::backup
