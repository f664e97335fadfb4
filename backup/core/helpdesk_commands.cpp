// The helpdesk transfer commands of the backup tool: send a backup to the
// helpdesk's backup service, fetch one by code, and e-mail one.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>

#include "backup/core/backup_tool.h"
#include "backup/core/errors.h"
#include "backup/core/texts.h"
#include "backup/core/zip_archive.h"
#include "platform/remoting/ansi_text.h"
#include "platform/remoting/errors.h"
#include "platform/remoting/helpdesk_backup.h"

extern char** environ;

namespace tavinor::backup {
namespace {

namespace fs = std::filesystem;

remoting::Bytes ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BackupError("Het bestand \"" + file.string() + "\" kan niet gelezen worden.");
  remoting::Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw BackupError("Het bestand \"" + file.string() + "\" kan niet gelezen worden.");
  return data;
}

// The received archive, in a hidden temporary file beside its target until
// it has proved to be a backup; removed when it does not get that far.
class IncomingFile {
 public:
  explicit IncomingFile(const fs::path& target) : target_(target) {
    path_ = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      throw BackupError("In de map \"" + target.parent_path().string() + "\" kan niet geschreven worden (" +
                        std::strerror(errno) + ").");
    }
  }
  ~IncomingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  IncomingFile(const IncomingFile&) = delete;
  IncomingFile& operator=(const IncomingFile&) = delete;

  void Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Failed(n < 0 ? errno : ENOSPC);
      bytes = bytes.subspan(static_cast<size_t>(n));
    }
  }

  void Close() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Failed(errno);
  }

  // Refuses anything but a zip archive with at least one entry.
  void CheckIsBackup() const {
    int64_t entries = 0;
    try {
      entries = ZipReader(path_).entry_count();
    } catch (const BackupError&) {
      entries = -1;
    }
    if (entries <= 0) throw BackupError(texts::FetchedNotABackup());
  }

  // Puts the file in place of the target (replacing an earlier one).
  void Keep() {
    if (::rename(path_.c_str(), target_.c_str()) != 0) Failed(errno);
    kept_ = true;
  }

 private:
  [[noreturn]] void Failed(int error) const {
    throw BackupError("Het bestand \"" + target_.string() + "\" kan niet geschreven worden (" +
                      std::strerror(error) + ").");
  }

  fs::path target_;
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

// The service's address and the transfer's deadlines: the tool's, unless the
// settings say otherwise.
remoting::HttpChannel HelpdeskChannel(const ToolOptions& options, const BackupSettings& settings) {
  remoting::ChannelOptions channel = options.channel;
  const auto seconds = [&settings](const char* name, std::chrono::milliseconds& value) {
    const long number = settings.ReadNumber(name, -1);
    if (number >= 0) value = std::chrono::seconds(number);
  };
  seconds("HelpdeskConnectSeconds", channel.connect_timeout);
  seconds("HelpdeskAnswerSeconds", channel.answer_timeout);
  seconds("HelpdeskRateSeconds", channel.rate_window);
  seconds("HelpdeskTotalSeconds", channel.total_timeout);
  if (const long rate = settings.ReadNumber("HelpdeskMinimumRate", -1); rate >= 0) {
    channel.min_rate = static_cast<uint64_t>(rate);
  }
  if (const long megabytes = settings.ReadNumber("HelpdeskMaxMegabytes", -1); megabytes > 0) {
    channel.max_reply = static_cast<size_t>(megabytes) << 20;
  }
  return remoting::HttpChannel(options.helpdesk_url.empty() ? settings.HelpdeskUrl() : options.helpdesk_url,
                               channel);
}

// A code names a file in the backup folder only when it cannot point elsewhere.
bool IsSafeFileCode(const std::string& code) {
  if (code.find("..") != std::string::npos) return false;
  for (char c : code) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

bool BackupTool::SendToHelpdesk(Interaction& ui, const std::optional<std::string>& selected) {
  last_error_.clear();
  if (!selected) return Fail("Er is geen backup gekozen om te verzenden.");
  const std::optional<fs::path> file = BackupFile(ui, *selected);
  if (!file) return false;
  remoting::Bytes data = ReadWholeFile(*file);
  remoting::HelpdeskBackupProxy proxy(HelpdeskChannel(options_, settings_));
  proxy.set_progress([&ui](remoting::Direction direction, uint64_t total, uint64_t transferred) {
    if (direction == remoting::Direction::Sending) ui.Progress(ProgressMeter::Transfer, transferred, total);
  });
  proxy.set_cancel([&ui] { return ui.CancelRequested(); });
  std::string code;
  try {
    code = proxy.Send(std::move(data));  // printable ASCII: the proxy refuses anything else
  } catch (const remoting::TransferCancelled&) {
    return Fail(texts::kTransferCancelled);
  }
  const bool on_clipboard = ui.SetClipboard(code);
  Tell(ui, texts::UploadDone(settings_.HelpdeskEmail(), code, on_clipboard), ui::Icon::Information);
  return true;
}

bool BackupTool::FetchFromHelpdesk(Interaction& ui) {
  last_error_.clear();
  const std::optional<std::string> answer = ui.AskText(texts::kFetchTitle, texts::kFetchPrompt, "");
  if (!answer || answer->empty()) return Fail("");
  const std::string& code = *answer;
  if (!IsSafeFileCode(code)) {
    const std::string text = texts::ErrorOccurred(texts::UnsafeCode(code));
    Tell(ui, text, ui::Icon::Error);
    return Fail(text);
  }
  const fs::path target = fs::path(Backuppath()) / (code + ".zip");
  std::error_code exists_error;
  if (fs::exists(target, exists_error) &&
      Tell(ui, texts::ConfirmReplaceFetched(target.filename().string()), ui::Icon::Question,
           ui::Buttons::YesNo) != ui::Answer::Yes) {
    return Fail(texts::ConfirmReplaceFetched(target.filename().string()));
  }
  try {
    remoting::HelpdeskBackupProxy proxy(HelpdeskChannel(options_, settings_));
    proxy.set_progress([&ui](remoting::Direction direction, uint64_t total, uint64_t transferred) {
      if (direction == remoting::Direction::Receiving) {
        ui.Progress(ProgressMeter::Transfer, transferred, total);
      }
    });
    proxy.set_cancel([&ui] { return ui.CancelRequested(); });
    // The archive goes straight to disk; only what proves to be a backup
    // takes the name, so an earlier file of that name stays until then.
    IncomingFile incoming(target);
    const uint64_t size = proxy.ReceiveTo(remoting::Utf8ToWindows1252(code),
                                          [&incoming](std::span<const uint8_t> bytes) { incoming.Write(bytes); });
    if (size == 0) {
      Tell(ui, texts::kFetchEmpty, ui::Icon::Warning);
      return Fail(texts::kFetchEmpty);
    }
    incoming.Close();
    incoming.CheckIsBackup();
    incoming.Keep();
  } catch (const remoting::TransferCancelled&) {
    return Fail(texts::kTransferCancelled);
  } catch (const std::exception& error) {
    const std::string text = texts::ErrorOccurred(error.what());
    Tell(ui, text, ui::Icon::Error);
    return Fail(text);
  }
  ui.ListChanged();
  return true;
}

bool BackupTool::Email(Interaction& ui, const std::optional<std::string>& selected) {
  last_error_.clear();
  if (!selected) return Fail("Er is geen backup gekozen om te e-mailen.");
  const std::optional<fs::path> file = BackupFile(ui, *selected);
  if (!file) return false;
  const std::string program = options_.mail_program.empty() ? "xdg-email" : options_.mail_program;
  const std::string recipient =
      std::string(texts::kMailRecipientName) + " <" + settings_.HelpdeskEmail() + ">";
  const std::string attachment = file->string();
  // Arguments go straight to the program, never through a shell.
  std::vector<std::string> args = {program,     "--subject", texts::kMailSubject, "--body",
                                   texts::kMailBody, "--attach", attachment,    recipient};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    throw BackupError("Het e-mailprogramma (" + program + ") kan niet gestart worden (" +
                      std::strerror(error) + ").");
  }
  // The user's mail program takes over; whether the mail is sent or
  // cancelled there is no concern of ours, but a composer that never opened is.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ui.ListChanged();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string why = WIFEXITED(status) ? "afsluitcode " + std::to_string(WEXITSTATUS(status))
                                              : "afgebroken door signaal " + std::to_string(WTERMSIG(status));
    const std::string text = texts::MailProgramFailed(program, why);
    Tell(ui, text, ui::Icon::Warning);
    return Fail(text);
  }
  return true;
}

}  // namespace tavinor::backup
