#pragma once
// What the backup commands need from the user and the screen. The window
// answers with message boxes, dialogs and its controls; the command line with
// its arguments and flags; tests with recorded answers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/message_service.h"

namespace tavinor::backup {

enum class ProgressMeter {
  Zip,       // making or restoring a backup (the zip progress meter)
  Transfer,  // sending or fetching through the helpdesk (the transfer bar)
};

class Interaction {
 public:
  virtual ~Interaction() = default;

  // A modal message with the application title as caption. The default goes
  // through the process's message service (platform/ui).
  virtual ui::Answer Show(const ui::Message& message) { return ui::Show(message); }

  // The save dialog for a new backup (filter "Zip bestanden|*.zip", default
  // extension "zip", no overwrite prompt), opened in `folder` with the
  // proposed name. The chosen file, or nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& folder,
                                                              const std::string& proposed_name) = 0;
  // The open dialog for a backup elsewhere (same filter; the file must
  // exist), opened in `folder`. Nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseOpenFile(const std::filesystem::path& folder) = 0;
  // The folder dialog, starting at `start`. Nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseFolder(const std::filesystem::path& start) = 0;
  // An input box. Nothing when cancelled.
  virtual std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                             const std::string& initial) = 0;
  // Puts the text on the clipboard; false when there is none to put it on.
  virtual bool SetClipboard(const std::string& text) = 0;

  // The folder label shows this text.
  virtual void ShowFolder(const std::string& /*text*/) {}
  // The list of backups must be refreshed (the window starts its search).
  virtual void ListChanged() {}
  // Work in progress: `done` of `total` (bytes, or thousandths for making).
  virtual void Progress(ProgressMeter /*meter*/, uint64_t /*done*/, uint64_t /*total*/) {}
  // Asked now and then while a helpdesk transfer runs, also while nothing
  // moves: true stops it (the window's cancel button).
  virtual bool CancelRequested() { return false; }
};

}  // namespace tavinor::backup
