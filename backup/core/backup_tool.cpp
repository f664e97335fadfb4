/*
 * Carries out the backup tool's operations on the payroll data: making a zip of the data,
 * restoring one into place, deleting backups and choosing the backup folder. All of them work
 * through an Interaction that answers dialogs and receives progress. The constructor fixes the
 * payroll key and program folder. SetUp reads the settings and finds the backup folder, and
 * Activate turns pad_string_ into the data folder once; both must run before Make or a restore,
 * which treat pad_string_ as the data folder. Each operation clears last_error_, and Fail stores a
 * reason (empty for a cancel) and returns false.
 */
#include "backup/core/backup_tool.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "backup/core/errors.h"
#include "backup/core/folders.h"
#include "backup/core/running.h"
#include "backup/core/staged_files.h"
#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "platform/clock/clock.h"
#include "platform/remoting/ansi_text.h"
#include "platform/values/text.h"

namespace tavinor::backup {
namespace {

namespace fs = std::filesystem;

// What a backup holds from the data folder, in this order.
const std::vector<std::string> kDataMasks = {"*.dbf", "*.cdx", "*.dbc", "*.dct",
                                             "*.dcx", "*.ini", "*.fpt"};
// What a restore writes into the program folder.
const std::vector<std::string> kProgramMasks = {"*.nx1", "nx2007.ini"};
// The entry that makes an archive a backup of the payroll data.
constexpr const char* kRestoreTestEntry = "afdel_functie.dbf";

// An entry name that would leave its target folder, or is no file name at all.
bool IsUnsafeEntryName(const std::string& name) {
  // Rejecting any separator or control character keeps each entry directly inside its group
  // folder.
  if (name.empty() || name == "." || name == "..") return true;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

// "12 kB", "3,4 MB", "1,2 GB": sizes in the restore's messages.
std::string FormatSize(uint64_t bytes) {
  // Units of 1024 are used. Below a mega the size rounds up to whole k: 1 byte gives "1 kB" and 0
  // gives "0 kB". Above it, tenths are rounded up: 1572864 bytes gives tenths (15728640 + 1048575)
  // / 1048576 = 15, shown as "1,5 MB".
  constexpr uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
  char text[32];
  if (bytes < kMega) {
    std::snprintf(text, sizeof text, "%llu kB", static_cast<unsigned long long>((bytes + kKilo - 1) / kKilo));
  } else {
    const bool giga = bytes >= kGiga;
    const uint64_t tenths = (bytes * 10 + (giga ? kGiga : kMega) - 1) / (giga ? kGiga : kMega);
    std::snprintf(text, sizeof text, "%llu,%llu %s", static_cast<unsigned long long>(tenths / 10),
                  static_cast<unsigned long long>(tenths % 10), giga ? "GB" : "MB");
  }
  return text;
}

// What a restore needs and has on one file system.
struct DiskRoom {
  // needed is the block-rounded total of the planned files on this device. free is what
  // unprivileged users may still write there.
  fs::path folder;  // the first target folder on it, for the message
  dev_t device = 0;
  uint64_t needed = 0;
  uint64_t free = 0;
};

// The nearest folder on the way to `folder` that exists.
fs::path ExistingFolder(fs::path folder) {
  std::error_code error;
  while (!fs::is_directory(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
  return folder;
}

// The room each file system must have for the files of these sizes, in whole blocks.
std::vector<DiskRoom> RoomFor(const std::vector<fs::path>& targets, const std::vector<uint64_t>& sizes) {
  std::vector<DiskRoom> rooms;
  for (size_t i = 0; i < targets.size(); ++i) {
    const fs::path folder = ExistingFolder(targets[i].parent_path());
    struct stat info {};
    struct statvfs disk {};
    // A target whose folder cannot be examined is skipped, so its size is counted on no device.
    if (::stat(folder.c_str(), &info) != 0 || ::statvfs(folder.c_str(), &disk) != 0) continue;
    auto room = std::find_if(rooms.begin(), rooms.end(),
                             [&info](const DiskRoom& r) { return r.device == info.st_dev; });
    if (room == rooms.end()) {
      // Free space is f_bavail × f_frsize, taken once per device from its first target.
      rooms.push_back({targets[i].parent_path(), info.st_dev, 0,
                       static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize});
      room = rooms.end() - 1;
    }
    // A block size of zero is treated as 4096 to avoid dividing by zero. Each size rounds up to
    // whole blocks: 5000 bytes on 4096-byte blocks needs 8192.
    const uint64_t block = disk.f_frsize == 0 ? 4096 : disk.f_frsize;
    room->needed += (sizes[i] + block - 1) / block * block;
  }
  return rooms;
}

// Folders a failed restore made are taken away again (only when empty).
void RemoveEmptyFolders(const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    std::error_code ignored;
    // fs::remove deletes only empty folders, and errors are ignored, so a folder that already
    // holds files stays.
    fs::remove(folder, ignored);
  }
}

}  // namespace

std::string FormatBackupDate(int year, int month, int day) {
  char text[32];
  // Day and month without leading zeros and a four-digit year, joined by "-".
  std::snprintf(text, sizeof text, "%d-%d-%04d", day, month, year);
  return text;
}

std::string FormatBackupTime(int hour, int minute, int second) {
  char text[32];
  // The hour without padding, minute and second with two digits, joined by dots.
  std::snprintf(text, sizeof text, "%d.%02d.%02d", hour, minute, second);
  return text;
}

// The later members read options_ after it has been moved in, so options_ must be initialised
// first. pad_string_ starts as the program folder until Activate appends "data/".
BackupTool::BackupTool(ToolOptions options)
    : options_(std::move(options)),
      payroll_key_(PayrollKeyFor(options_.executable_name)),
      program_folder_(WithTrailingSlash(fs::absolute(options_.program_folder).lexically_normal().string())),
      settings_(options_.settings_file.empty() ? BackupSettings::DefaultFile() : options_.settings_file,
                payroll_key_),
      pad_string_(program_folder_) {}

fs::path BackupTool::DefaultProgramFolder(const std::string& executable_name, const fs::path& settings_file) {
  const std::string key = PayrollKeyFor(executable_name);
  const std::string own = OwnProgramFolder();
  std::error_code error;
  // The order of preference: the program's own folder if the key file is there, then the
  // remembered Path setting if the key file is there, and otherwise the own folder anyway.
  if (fs::is_regular_file(fs::path(own) / key, error)) return own;
  const std::string remembered =
      BackupSettings(settings_file.empty() ? BackupSettings::DefaultFile() : settings_file, key).Read("Path");
  if (!remembered.empty() && fs::is_regular_file(fs::path(remembered) / key, error)) return remembered;
  return own;
}

ui::Answer BackupTool::Tell(Interaction& ui, const std::string& text, ui::Icon icon,
                            ui::Buttons buttons) const {
  return ui.Show(ui::Message{texts::kApplicationTitle, text, icon, buttons});
}

bool BackupTool::Fail(const std::string& why) {
  last_error_ = why;
  return false;
}

bool BackupTool::TavRunning() const {
  // An injected payroll_running check replaces the process scan. An incomplete scan shows a
  // warning, but its result is still used.
  if (options_.payroll_running) return options_.payroll_running();
  const ProcessScan scan = ScanForPayroll(options_.process_table);
  if (!scan.complete) ui::Show(texts::kApplicationTitle, texts::kWindowHookFailed);
  return scan.running;
}

std::string BackupTool::ProposedFileName() {
  const clock::LocalTime now = clock::NowLocal();
  const std::string title = texts::kApplicationTitle;
  // Uses the last four characters of the application title.
  return "Backup " + title.substr(title.size() - 4) + " gemaakt op " +
         FormatBackupDate(now.year, now.month, now.day) + " om " +
         FormatBackupTime(now.hour, now.minute, now.second) + ".zip";
}

std::string BackupTool::ArchiveComment() const {
  const clock::LocalTime now = clock::NowLocal();
  // The comment holds the date line, CRLF, then the payroll key. ColourOfBackup looks for that key
  // to mark a backup lime.
  return "Backup gemaakt op " + FormatBackupDate(now.year, now.month, now.day) + " om " +
         FormatBackupTime(now.hour, now.minute, now.second) + "\r\n" + payroll_key_;
}

void BackupTool::SetUp(Interaction& ui) {
  // Spanning is read here and written back by Close.
  spanning_ = settings_.Read("Spanning") == "1";
  ui.ListChanged();
  pad_string_ = program_folder_;
  std::error_code error;
  // Without the key file, pad_string_ becomes kNotFound so that Activate returns MustClose. The
  // backup folder is then left unset.
  if (!fs::is_regular_file(fs::path(program_folder_) / payroll_key_, error)) {
    pad_string_ = kNotFound;
    return;
  }
  settings_.Write("Path", program_folder_);
  // When no Backuppath is stored, "backup/" under the program folder is used and created. Creation
  // errors are ignored.
  zip_path_ = settings_.Read("Backuppath", kNotFound);
  if (zip_path_ == kNotFound) {
    zip_path_ = program_folder_ + "backup/";
    fs::create_directories(zip_path_, error);
  }
  zip_path_ = WithTrailingSlash(zip_path_);
  settings_.WriteBackuppath(zip_path_);
}

Activation BackupTool::Activate(Interaction& ui) {
  if (TavRunning()) return Activation::PayrollBusy;
  if (pad_string_ == kNotFound) {
    Tell(ui, texts::kRegistryMissing, ui::Icon::Warning);
    return Activation::MustClose;
  }
  // The guard keeps repeated calls from appending "data/" twice.
  if (!data_folder_set_) {
    pad_string_ = WithTrailingSlash(pad_string_) + "data/";
    data_folder_set_ = true;
  }
  const std::string folder = Backuppath();
  ui.ShowFolder(folder);
  std::error_code ignored;
  if (!folder.empty()) fs::create_directories(folder, ignored);
  return Activation::Ready;
}

void BackupTool::Close() { settings_.Write("Spanning", spanning_ ? "1" : "0"); }

std::vector<std::string> BackupTool::ListBackups() const {
  return backup::ListBackups(Backuppath());
}

LineColour BackupTool::ColourOf(const std::string& line) const {
  return ColourOfBackup(fs::path(Backuppath()) / line, payroll_key_);
}

bool BackupTool::Make(Interaction& ui) {
  // Cleared so that a cancel, which calls Fail(""), leaves no error behind.
  last_error_.clear();
  if (TavRunning()) {
    Tell(ui, texts::kCloseBeforeMake, ui::Icon::Warning);
    return Fail(texts::kCloseBeforeMake);
  }
  const std::optional<fs::path> chosen = ui.ChooseSaveFile(Backuppath(), ProposedFileName());
  if (!chosen) return Fail("");
  const fs::path file = fs::absolute(*chosen);
  const std::string label = WithoutTrailingSlash(file.parent_path().string());

  fs::path archive = file;
  // The extension check ignores case: "x.ZIP" stays as it is, "x" becomes "x.zip", and "x.tar"
  // becomes "x.tar.zip".
  if (!EqualsIgnoringAsciiCase(archive.extension().string(), ".zip")) archive += ".zip";
  bool written = false;
  try {
    written = WriteBackup(ui, archive);
  } catch (const std::exception& error) {
    // The archive on disk is as it was: nothing partial, nothing lost.
    last_error_ = error.what();
  }
  // Only a folder that now holds the backup becomes the backup folder: a
  // failed attempt elsewhere must not hide the backups from list and restore.
  if (written) {
    settings_.WriteBackuppath(WithTrailingSlash(label));
    ui.ShowFolder(label);
  }
  ui.ListChanged();
  if (written) Tell(ui, texts::BackupPlacedIn(label), ui::Icon::Information);
  return written;
}

bool BackupTool::WriteBackup(Interaction& ui, const fs::path& archive) {
  // After Activate this is "<program>/data/". So ".." is the program folder, and the XML files
  // come from its "backup" folder.
  const fs::path data = pad_string_;
  const fs::path xml_folder = (data / ".." / "backup").lexically_normal();
  const fs::path program = (data / "..").lexically_normal();

  std::vector<fs::path> before_nx1;
  for (const std::string& mask : kDataMasks) {
    for (fs::path& file : PlainFilesMatching(data, mask)) before_nx1.push_back(std::move(file));
  }
  for (fs::path& file : PlainFilesMatching(xml_folder, "*.xml")) before_nx1.push_back(std::move(file));
  const std::vector<fs::path> nx1 = PlainFilesMatching(program, "*.nx1");

  // total starts at 1 so that the division in on_bytes never divides by zero, even with no files.
  // Sizes that cannot be read count as zero.
  uint64_t total = 1;
  const std::vector<fs::path>* groups[] = {&before_nx1, &nx1};
  for (const std::vector<fs::path>* group : groups) {
    for (const fs::path& file : *group) {
      std::error_code ignored;
      const uintmax_t size = fs::file_size(file, ignored);
      if (!ignored) total += size;
    }
  }
  // Reading and compressing is most of the work; writing the archive the rest.
  uint64_t done = 0;
  const auto on_bytes = [&](uint64_t bytes) {
    done += bytes;
    // Reading fills 0 to 900 of 1000. For example, 50,000,000 bytes done of a total of 100,000,001
    // reports 50,000,000 × 900 / 100,000,001 = 449.
    ui.Progress(ProgressMeter::Zip, done * 900 / total, 1000);
  };

  ZipUpdate update(archive);
  const int64_t entries_at_start = update.entry_count();
  for (const fs::path& file : before_nx1) update.Add(file, on_bytes);
  const int64_t entries_before_nx1 = update.entry_count();
  for (const fs::path& file : nx1) update.Add(file, on_bytes);
  // The warning appears only for a new archive that received no .nx1 file. An archive that already
  // had entries may legitimately gain none.
  if (update.entry_count() == entries_before_nx1 && entries_at_start == 0) {
    Tell(ui, texts::NoLoonaangifteFiles(pad_string_ + "../*.nx1"), ui::Icon::Warning);
  }
  // Make catches this and stores the text in last_error_.
  if (update.entry_count() == 0) {
    throw BackupError("Er zijn geen bestanden gevonden om in de backup op te nemen (in " +
                      data.string() + ").");
  }
  update.SetComment(remoting::Utf8ToWindows1252(ArchiveComment()));
  update.Commit([&ui](double fraction) {
    // Writing the archive fills the remaining 900 to 1000.
    ui.Progress(ProgressMeter::Zip, 900 + static_cast<uint64_t>(fraction * 100), 1000);
  });
  return true;
}

std::optional<fs::path> BackupTool::BackupFile(Interaction& ui, const std::string& name) {
  // A list line is always a bare name; a typed one may carry a folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    const std::string text = texts::NotABackupName(name);
    Tell(ui, text, ui::Icon::Warning);
    Fail(text);
    return std::nullopt;
  }
  return fs::path(Backuppath()) / name;
}

bool BackupTool::IsRestorable(Interaction& ui, const fs::path& archive) {
  const ZipReader reader(archive);
  // Opening the reader may throw on a file that is not a zip, and the exception reaches the
  // caller.
  if (reader.Find(kRestoreTestEntry)) return true;
  // The message has a single No button; the message service has no such set, so OK stands in.
  Tell(ui, texts::kNotABackup, ui::Icon::Warning, ui::Buttons::No);
  return Fail(texts::kNotABackup);
}

bool BackupTool::Extract(Interaction& ui, const fs::path& archive) {
  const ZipReader reader(archive);
  struct Group {
    fs::path folder;
    const std::vector<std::string>* masks;
  };
  const fs::path data = pad_string_;
  const std::vector<Group> groups = {{data, &kDataMasks},
                                     {(data / "..").lexically_normal(), &kProgramMasks}};
  struct Step {
    int64_t index;
    fs::path target;
  };
  // Every entry is checked before anything is written.
  std::vector<Step> plan;
  // Starts at 1 for the same reason as in WriteBackup. The final Progress call below reports total
  // of total.
  uint64_t total = 1;
  for (const Group& group : groups) {
    for (const std::string& mask : *group.masks) {
      // Data masks come before program masks, each in mask order, with entries in archive order.
      // An entry matching no mask is never written.
      for (int64_t i = 0; i < reader.entry_count(); ++i) {
        const std::string name = reader.name(i);
        if (!MatchesMask(name, mask)) continue;
        if (IsUnsafeEntryName(name)) {
          const std::string text = texts::UnsafeEntry(name);
          Tell(ui, text, ui::Icon::Warning);
          return Fail(text);
        }
        // Of two entries with one name the later one wins, as when written in turn.
        const fs::path target = group.folder / name;
        // If "a.dbf" appears at entries 3 and 7, only the step for entry 7 remains. An entry
        // matched by two masks of one group is planned once.
        std::erase_if(plan, [&target](const Step& step) { return step.target == target; });
        plan.push_back({i, target});
      }
    }
  }
  std::vector<fs::path> targets;
  std::vector<uint64_t> sizes;
  for (const Step& step : plan) {
    targets.push_back(step.target);
    // These are the sizes declared in the archive's directory, read before any data is extracted.
    sizes.push_back(reader.size(step.index));
    total += sizes.back();
  }
  // The declared sizes must fit beside the current files, which stay until
  // the end: so a small archive that unpacks to gigabytes stops here too.
  for (const DiskRoom& room : RoomFor(targets, sizes)) {
    if (room.needed > room.free) {
      const std::string text = texts::NoRoomToRestore(room.folder.string(), FormatSize(room.needed),
                                                      FormatSize(room.free));
      Tell(ui, text, ui::Icon::Warning);
      return Fail(text);
    }
  }
  std::vector<fs::path> created;
  for (const Group& group : groups) {
    std::error_code error;
    // create_directories returns true only for a folder it made, so only those are removed on
    // failure.
    if (fs::create_directories(group.folder, error)) created.push_back(group.folder);
    if (error) {
      RemoveEmptyFolders(created);
      throw BackupError("De map \"" + group.folder.string() + "\" kan niet gemaakt worden (" +
                        error.message() + ").");
    }
  }
  try {
    // Each entry is first extracted to a temporary file, and Commit puts them all in place
    // afterwards. On any exception, the folders created above are removed and the exception is
    // rethrown.
    StagedFiles staged;
    uint64_t done = 0;
    for (const Step& step : plan) {
      staged.Add(reader.ExtractToTemporary(step.index, step.target,
                                           [&](uint64_t bytes) {
                                             done += bytes;
                                             ui.Progress(ProgressMeter::Zip, done, total);
                                           }),
                 step.target);
    }
    staged.Commit();
  } catch (...) {
    RemoveEmptyFolders(created);
    throw;
  }
  ui.Progress(ProgressMeter::Zip, total, total);
  return true;
}

bool BackupTool::RestoreSelected(Interaction& ui, const std::optional<std::string>& selected) {
  last_error_.clear();
  if (TavRunning()) {
    Tell(ui, texts::kCloseBeforeRestore, ui::Icon::Warning);
    return Fail(texts::kCloseBeforeRestore);
  }
  if (!selected) {
    Tell(ui, texts::kChooseToRestore, ui::Icon::Warning);
    return Fail(texts::kChooseToRestore);
  }
  const std::optional<fs::path> archive = BackupFile(ui, *selected);
  if (!archive) return false;
  // Any answer other than Yes counts as a cancel with an empty error. From the command line that
  // is the outcome without --yes.
  if (Tell(ui, texts::ConfirmRestore(*selected), ui::Icon::None, ui::Buttons::YesNoCancel) !=
      ui::Answer::Yes) {
    return Fail("");
  }
  // The user confirms before the archive is opened, and only then is it checked.
  if (!IsRestorable(ui, *archive)) return false;
  return Extract(ui, *archive);
}

bool BackupTool::RestoreFromElsewhere(Interaction& ui) {
  last_error_.clear();
  if (TavRunning()) {
    Tell(ui, texts::kCloseBeforeRestore, ui::Icon::Warning);
    return Fail(texts::kCloseBeforeRestore);
  }
  const std::optional<fs::path> chosen = ui.ChooseOpenFile(Backuppath());
  if (!chosen) return Fail("");
  const fs::path archive = fs::absolute(*chosen);
  std::error_code error;
  // A missing file throws instead of calling Fail, so the exception text is the only report.
  if (!fs::is_regular_file(archive, error)) {
    throw BackupError("Het bestand \"" + archive.string() + "\" bestaat niet.");
  }
  if (!IsRestorable(ui, archive)) return false;
  if (!Extract(ui, archive)) return false;
  // The folder becomes the backup folder only once its backup is restored.
  settings_.WriteBackuppath(WithTrailingSlash(archive.parent_path().string()));
  ui.ShowFolder(Backuppath());
  return true;
}

// Unlike make and restore, delete does not check whether the payroll program is running.
bool BackupTool::DeleteSelected(Interaction& ui, const std::optional<std::string>& selected) {
  last_error_.clear();
  if (!selected) {
    Tell(ui, texts::kChooseToDelete, ui::Icon::Warning);
    return Fail(texts::kChooseToDelete);
  }
  const std::optional<fs::path> file = BackupFile(ui, *selected);
  if (!file) return false;
  if (Tell(ui, texts::ConfirmDelete(*selected), ui::Icon::Question, ui::Buttons::YesNoCancel) !=
      ui::Answer::Yes) {
    return Fail("");
  }
  std::error_code error;
  // fs::remove returns false for a file that does not exist, so a missing name also counts as a
  // failure.
  const bool deleted = fs::remove(*file, error) && !error;
  if (!deleted) {
    Tell(ui, texts::kCannotDelete, ui::Icon::Warning);
    Fail(texts::kCannotDelete);
  }
  // The list is refreshed whether or not the file was deleted.
  ui.ListChanged();
  return deleted;
}

bool BackupTool::ChooseOtherFolder(Interaction& ui) {
  last_error_.clear();
  const std::optional<fs::path> chosen = ui.ChooseFolder(Backuppath());
  if (!chosen) return Fail("");
  // A relative choice is made absolute against the current directory and stored with a trailing
  // slash.
  settings_.WriteBackuppath(WithTrailingSlash(fs::absolute(*chosen).string()));
  ui.ShowFolder(Backuppath());
  ui.ListChanged();
  return true;
}

}  // namespace tavinor::backup
