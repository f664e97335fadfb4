// The helpdesk transfer commands of the backup tool: send a backup to the
// helpdesk's backup service, fetch one by code, and e-mail one.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "backup/core/backup_tool.h"
#include "backup/core/errors.h"
#include "backup/core/texts.h"
#include "platform/remoting/ansi_text.h"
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

// Writes into a temporary file beside the target and renames it over the
// target, so a failure leaves the earlier file of that name as it was.
void WriteFileAtomically(const fs::path& file, const remoting::Bytes& data) {
  std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    throw BackupError("In de map \"" + file.parent_path().string() + "\" kan niet geschreven worden (" +
                      std::strerror(errno) + ").");
  }
  size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const int write_error = errno;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  const bool closed = ::close(fd) == 0;
  if (written != data.size() || !closed || ::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = written != data.size() ? write_error : errno;
    ::unlink(temp.c_str());
    throw BackupError("Het bestand \"" + file.string() + "\" kan niet geschreven worden (" +
                      std::strerror(error) + ").");
  }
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
  remoting::HelpdeskBackupProxy proxy(remoting::HttpChannel(
      options_.helpdesk_url.empty() ? settings_.HelpdeskUrl() : options_.helpdesk_url,
      options_.channel));
  proxy.set_progress([&ui](remoting::Direction direction, uint64_t total, uint64_t transferred) {
    if (direction == remoting::Direction::Sending) ui.Progress(ProgressMeter::Transfer, transferred, total);
  });
  const std::string code = remoting::LenientToUtf8(proxy.Send(std::move(data)));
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
  try {
    remoting::HelpdeskBackupProxy proxy(remoting::HttpChannel(
        options_.helpdesk_url.empty() ? settings_.HelpdeskUrl() : options_.helpdesk_url,
        options_.channel));
    proxy.set_progress([&ui](remoting::Direction direction, uint64_t total, uint64_t transferred) {
      if (direction == remoting::Direction::Receiving) {
        ui.Progress(ProgressMeter::Transfer, transferred, total);
      }
    });
    const remoting::Bytes data = proxy.Receive(remoting::Utf8ToWindows1252(code));
    if (data.empty()) {
      Tell(ui, texts::kFetchEmpty, ui::Icon::Warning);
      return Fail(texts::kFetchEmpty);
    }
    WriteFileAtomically(fs::path(Backuppath()) / (code + ".zip"), data);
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
