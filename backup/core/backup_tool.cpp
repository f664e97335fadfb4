#include "backup/core/backup_tool.h"

#include <cstdio>
#include <system_error>

#include "backup/core/errors.h"
#include "backup/core/folders.h"
#include "backup/core/running.h"
#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "platform/clock/clock.h"
#include "platform/remoting/ansi_text.h"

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
  if (name.empty() || name == "." || name == "..") return true;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

}  // namespace

std::string FormatBackupDate(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%d-%d-%04d", day, month, year);
  return text;
}

std::string FormatBackupTime(int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d.%02d", hour, minute, second);
  return text;
}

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
  if (options_.payroll_running) return options_.payroll_running();
  const ProcessScan scan = ScanForPayroll(options_.process_table);
  if (!scan.complete) ui::Show(texts::kApplicationTitle, texts::kWindowHookFailed);
  return scan.running;
}

std::string BackupTool::ProposedFileName() {
  const clock::LocalTime now = clock::NowLocal();
  const std::string title = texts::kApplicationTitle;
  return "Backup " + title.substr(title.size() - 4) + " gemaakt op " +
         FormatBackupDate(now.year, now.month, now.day) + " om " +
         FormatBackupTime(now.hour, now.minute, now.second) + ".zip";
}

std::string BackupTool::ArchiveComment() const {
  const clock::LocalTime now = clock::NowLocal();
  return "Backup gemaakt op " + FormatBackupDate(now.year, now.month, now.day) + " om " +
         FormatBackupTime(now.hour, now.minute, now.second) + "\r\n" + payroll_key_;
}

void BackupTool::SetUp(Interaction& ui) {
  spanning_ = settings_.Read("Spanning") == "1";
  ui.ListChanged();
  pad_string_ = program_folder_;
  std::error_code error;
  if (!fs::is_regular_file(fs::path(program_folder_) / payroll_key_, error)) {
    pad_string_ = kNotFound;
    return;
  }
  settings_.Write("Path", program_folder_);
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
  last_error_.clear();
  if (TavRunning()) {
    Tell(ui, texts::kCloseBeforeMake, ui::Icon::Warning);
    return Fail(texts::kCloseBeforeMake);
  }
  const std::optional<fs::path> chosen = ui.ChooseSaveFile(Backuppath(), ProposedFileName());
  if (!chosen) return Fail("");
  const fs::path file = fs::absolute(*chosen);
  const std::string label = WithoutTrailingSlash(file.parent_path().string());
  settings_.WriteBackuppath(WithTrailingSlash(label));
  ui.ShowFolder(label);

  fs::path archive = file;
  if (!EqualsNoCase(archive.extension().string(), ".zip")) archive += ".zip";
  bool written = false;
  try {
    written = WriteBackup(ui, archive);
  } catch (const std::exception& error) {
    // The archive on disk is as it was: nothing partial, nothing lost.
    last_error_ = error.what();
  }
  ui.ListChanged();
  if (written) Tell(ui, texts::BackupPlacedIn(label), ui::Icon::Information);
  return written;
}

bool BackupTool::WriteBackup(Interaction& ui, const fs::path& archive) {
  const fs::path data = pad_string_;
  const fs::path xml_folder = (data / ".." / "backup").lexically_normal();
  const fs::path program = (data / "..").lexically_normal();

  std::vector<fs::path> before_nx1;
  for (const std::string& mask : kDataMasks) {
    for (fs::path& file : PlainFilesMatching(data, mask)) before_nx1.push_back(std::move(file));
  }
  for (fs::path& file : PlainFilesMatching(xml_folder, "*.xml")) before_nx1.push_back(std::move(file));
  const std::vector<fs::path> nx1 = PlainFilesMatching(program, "*.nx1");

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
    ui.Progress(ProgressMeter::Zip, done * 900 / total, 1000);
  };

  ZipUpdate update(archive);
  const int64_t entries_at_start = update.entry_count();
  for (const fs::path& file : before_nx1) update.Add(file, on_bytes);
  const int64_t entries_before_nx1 = update.entry_count();
  for (const fs::path& file : nx1) update.Add(file, on_bytes);
  if (update.entry_count() == entries_before_nx1 && entries_at_start == 0) {
    Tell(ui, texts::NoLoonaangifteFiles(pad_string_ + "../*.nx1"), ui::Icon::Warning);
  }
  if (update.entry_count() == 0) {
    throw BackupError("Er zijn geen bestanden gevonden om in de backup op te nemen (in " +
                      data.string() + ").");
  }
  update.SetComment(remoting::Utf8ToWindows1252(ArchiveComment()));
  update.Commit([&ui](double fraction) {
    ui.Progress(ProgressMeter::Zip, 900 + static_cast<uint64_t>(fraction * 100), 1000);
  });
  return true;
}

bool BackupTool::IsRestorable(Interaction& ui, const fs::path& archive) {
  const ZipReader reader(archive);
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
  uint64_t total = 1;
  for (const Group& group : groups) {
    for (const std::string& mask : *group.masks) {
      for (int64_t i = 0; i < reader.entry_count(); ++i) {
        const std::string name = reader.name(i);
        if (!MatchesMask(name, mask)) continue;
        if (IsUnsafeEntryName(name)) {
          const std::string text = texts::UnsafeEntry(name);
          Tell(ui, text, ui::Icon::Warning);
          return Fail(text);
        }
        plan.push_back({i, group.folder / name});
        total += reader.size(i);
      }
    }
  }
  for (const Group& group : groups) {
    std::error_code error;
    fs::create_directories(group.folder, error);
    if (error) {
      throw BackupError("De map \"" + group.folder.string() + "\" kan niet gemaakt worden (" +
                        error.message() + ").");
    }
  }
  uint64_t done = 0;
  for (const Step& step : plan) {
    reader.ExtractTo(step.index, step.target, [&](uint64_t bytes) {
      done += bytes;
      ui.Progress(ProgressMeter::Zip, done, total);
    });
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
  if (Tell(ui, texts::ConfirmRestore(*selected), ui::Icon::None, ui::Buttons::YesNoCancel) !=
      ui::Answer::Yes) {
    return Fail("");
  }
  const fs::path archive = fs::path(Backuppath()) / *selected;
  if (!IsRestorable(ui, archive)) return false;
  return Extract(ui, archive);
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
  if (!fs::is_regular_file(archive, error)) {
    throw BackupError("Het bestand \"" + archive.string() + "\" bestaat niet.");
  }
  if (!IsRestorable(ui, archive)) return false;
  settings_.WriteBackuppath(WithTrailingSlash(archive.parent_path().string()));
  ui.ShowFolder(Backuppath());
  return Extract(ui, archive);
}

bool BackupTool::DeleteSelected(Interaction& ui, const std::optional<std::string>& selected) {
  last_error_.clear();
  if (!selected) {
    Tell(ui, texts::kChooseToDelete, ui::Icon::Warning);
    return Fail(texts::kChooseToDelete);
  }
  if (Tell(ui, texts::ConfirmDelete(*selected), ui::Icon::Question, ui::Buttons::YesNoCancel) !=
      ui::Answer::Yes) {
    return Fail("");
  }
  std::error_code error;
  const bool deleted = fs::remove(fs::path(Backuppath()) / *selected, error) && !error;
  if (!deleted) {
    Tell(ui, texts::kCannotDelete, ui::Icon::Warning);
    Fail(texts::kCannotDelete);
  }
  ui.ListChanged();
  return deleted;
}

bool BackupTool::ChooseOtherFolder(Interaction& ui) {
  last_error_.clear();
  const std::optional<fs::path> chosen = ui.ChooseFolder(Backuppath());
  if (!chosen) return Fail("");
  settings_.WriteBackuppath(WithTrailingSlash(fs::absolute(*chosen).string()));
  ui.ShowFolder(Backuppath());
  ui.ListChanged();
  return true;
}

}  // namespace tavinor::backup
