#pragma once
// The backup tool's main window: tool bar, picture, the backup folder, the
// coloured list of backups (name, date, size) with the legend of its colours
// and its pop-up menu, the zip and transfer progress bars and the status bar
// with today's date. Every command goes to the BackupTool;
// the window answers the tool's questions with its message boxes, dialogs and
// controls, and keeps the commands enabled as the selection in the list says.

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

#include "backup/core/backup_list.h"
#include "backup/core/backup_tool.h"
#include "backup/core/interaction.h"
#include "backup/window/backup_line.h"
#include "backup/window/backup_job.h"
#include "platform/crashreport/crash_dispatch.h"

class QAction;
class QLabel;
class QTreeWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;

namespace tavinor::backup {

// The help file beside the program, and where the backup tool's page starts.
inline constexpr const char* kHelpFile = "TAVINOR_HELP.html";
inline constexpr int kHelpContext = 507;

// Designed size of the area below the menu bar, and the height of a list line.
inline constexpr int kClientWidth = 592;
inline constexpr int kClientHeight = 302;
inline constexpr int kLineHeight = 13;

// What happens to a failure that escapes a command: the ones the user can act
// on (a file, a folder, the connection) are told plainly with their own text;
// anything else leaves a crash report.
crashreport::Policy CrashPolicy(const std::string& executable_name, const std::string& version);

class TForm1 : public QMainWindow, public Interaction {
  Q_OBJECT

 public:
  explicit TForm1(ToolOptions options, QWidget* parent = nullptr);
  ~TForm1() override;

  BackupTool& tool() { return tool_; }

  // The data of a list line that holds its file name as found on disk.
  static constexpr int kFileNameRole = kLineFileNameRole;

  // The controls, for whoever drives the window.
  QToolBar* toolBar() const { return tool_bar_; }
  QLabel* folderLabel() const { return folder_label_; }
  // The list of backups: name, date and size, sorted by a click on a heading.
  QTreeWidget* listBox() const { return list_box_; }
  // What each colour of the list means, in words, below the list.
  QWidget* legend() const { return legend_; }
  QMenu* popupMenu() const { return popup_menu_; }
  QProgressBar* zipMeter() const { return zip_meter_; }
  QProgressBar* transferBar() const { return transfer_bar_; }
  // Stops a running helpdesk transfer; shown only while one runs.
  QPushButton* cancelTransferButton() const { return cancel_button_; }
  QLabel* dateTimeDisplay() const { return date_time_; }

  // Tool bar buttons.
  QAction* makeButton() const { return make_button_; }
  QAction* restoreButton() const { return restore_button_; }
  QAction* emailButton() const { return email_button_; }
  QAction* helpButton() const { return help_button_; }
  QAction* closeButton() const { return close_button_; }
  // Main menu items.
  QAction* makeItem() const { return maken1_; }
  QAction* restoreItem() const { return terugzetten1_; }
  QAction* restoreElsewhereItem() const { return terug_zetten_dialog_; }
  QAction* sendItem() const { return verzendbackupaanhelpdesk1_; }
  QAction* fetchItem() const { return haalbackupopvanhelpdesk1_; }
  QAction* spanningItem() const { return instellingen1_; }
  QAction* closeItem() const { return afsluiten1_; }
  QAction* helpIndexItem() const { return help_index1_; }
  QAction* harveltItem() const { return harvelt_web_; }
  QAction* quarelItem() const { return quarel_web_; }
  // Pop-up menu items.
  QAction* popupRestore() const { return popup_restore_; }
  QAction* popupDelete() const { return popup_delete_; }
  QAction* popupEmail() const { return popup_email_; }
  QAction* popupRefresh() const { return popup_refresh_; }
  QAction* popupOtherFolder() const { return popup_other_folder_; }

  // The line selected in the list; nothing when none is.
  std::optional<std::string> SelectedBackup() const;
  // True while the folder search is still filling the list.
  bool searching() const { return searching_; }

  // Enabling rules: a click in the list, and the pop-up menu opening.
  void ListBox1Click();
  void PopupMenu1Popup();

  // What the backup commands ask of the window.
  std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& folder,
                                                      const std::string& proposed_name) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const std::filesystem::path& folder) override;
  std::optional<std::filesystem::path> ChooseFolder(const std::filesystem::path& start) override;
  std::optional<std::string> AskText(const std::string& title, const std::string& prompt,
                                     const std::string& initial) override;
  bool SetClipboard(const std::string& text) override;
  void ShowFolder(const std::string& text) override;
  void ListChanged() override;
  void Progress(ProgressMeter meter, uint64_t done, uint64_t total) override;
  bool CancelRequested() override;

 signals:
  // The folder search has put every backup in the list.
  void listFilled();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormActivate();
  void FormClose();
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateControls();
  void CreateStatusBar();

  // Runs a command as the job and waits for it; what it throws goes to the
  // crash reporter.
  void RunCommand(const std::function<void(Interaction&)>& command);
  // The same for a helpdesk transfer, which the cancel button may stop.
  void RunTransfer(const std::function<void(Interaction&)>& command);

  void Maken1Click();
  void Terugzetten1Click();
  void TerugZettenDialogClick();
  void Verwijderen1Click();
  void Anderemap1Click();
  void ButLijstvernieuwenClick();
  void Verzendbackupaanhelpdesk1Click();
  void Haalbackupopvanhelpdesk1Click();
  void Email1Click();
  void HelpIndex1Click();
  void Afsluiten1Click();
  void Instellingen1Click(bool checked);
  void OpenWebsite(const std::string& address);
  void AddBackupLine(const std::string& name);

  BackupTool tool_;
  BackupSearch search_;
  int search_generation_ = 0;
  bool searching_ = false;
  bool refreshing_ = false;
  bool busy_ = false;
  bool activating_ = false;
  bool activated_once_ = false;
  bool must_close_ = false;
  // Runs the commands off this thread; the window answers its questions.
  BackupJob job_{this, *this};

  QToolBar* tool_bar_ = nullptr;
  QLabel* folder_label_ = nullptr;
  QTreeWidget* list_box_ = nullptr;
  QWidget* legend_ = nullptr;
  QMenu* popup_menu_ = nullptr;
  QProgressBar* zip_meter_ = nullptr;
  QProgressBar* transfer_bar_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  bool cancel_requested_ = false;
  QLabel* date_time_ = nullptr;

  QAction* make_button_ = nullptr;
  QAction* restore_button_ = nullptr;
  QAction* email_button_ = nullptr;
  QAction* help_button_ = nullptr;
  QAction* close_button_ = nullptr;
  QAction* maken1_ = nullptr;
  QAction* terugzetten1_ = nullptr;
  QAction* terug_zetten_dialog_ = nullptr;
  QAction* verzendbackupaanhelpdesk1_ = nullptr;
  QAction* haalbackupopvanhelpdesk1_ = nullptr;
  QAction* instellingen1_ = nullptr;
  QAction* afsluiten1_ = nullptr;
  QAction* help_index1_ = nullptr;
  QAction* harvelt_web_ = nullptr;
  QAction* quarel_web_ = nullptr;
  QAction* popup_restore_ = nullptr;
  QAction* popup_delete_ = nullptr;
  QAction* popup_email_ = nullptr;
  QAction* popup_refresh_ = nullptr;
  QAction* popup_other_folder_ = nullptr;
};

}  // namespace tavinor::backup
