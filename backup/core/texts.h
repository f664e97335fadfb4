#pragma once
// Every text the backup tool shows, in one place, exactly as the users know it.

#include <string>

namespace tavinor::backup::texts {

inline constexpr const char* kApplicationTitle = "Tavinor Backup 2012";

inline constexpr const char* kRegistryMissing =
    "In de registry kon niet de verwijzing naar Tavinor gevonden worden, en dus kunnen er geen "
    "backups gemaakt worden. Is het programma wel correct geïnstalleerd?";
inline constexpr const char* kCloseBeforeMake = "Sluit tavinor eerst af voordat u een backup maakt.";
inline constexpr const char* kCloseBeforeRestore =
    "Sluit tavinor eerst af voordat u een backup trugzet.";
inline constexpr const char* kChooseToRestore = "Kies een bestand uit de lijst om terug te zetten.";
inline constexpr const char* kNotABackup = "Dit is geen backup van tavinor. Terugzetten wordt \r\nafgebroken.";
inline constexpr const char* kChooseToDelete = "Kies een bestand uit de lijst om te verwijderen.";
inline constexpr const char* kCannotDelete = "Het bestand kon niet verwijderd worden.";
inline constexpr const char* kWindowHookFailed =
    "Error: Could not obtain process window hook from system.";
inline constexpr const char* kFetchEmpty = "Het bestand kon niet opgehaald worden, is de code wel geldig?";
inline constexpr const char* kFetchTitle = "Backup ophalen";
inline constexpr const char* kFetchPrompt = "Voer de code in om de backup op te halen:";
inline constexpr const char* kMailSubject = "Aanlevering tavinor backup-bestand";
inline constexpr const char* kMailBody = "Omschrijving van de vraag / melding:";
inline constexpr const char* kMailRecipientName = "Helpdesk Quarel Vendrolix";
inline constexpr const char* kMailAttachmentName = "Backup-bestand";
inline constexpr const char* kZipFilter = "Zip bestanden|*.zip";

inline std::string NoLoonaangifteFiles(const std::string& mask) {
  return "Het lijkt erop dat de Loonaangifte gegevensbestanden niet zijn toegevoegd aan de "
         "backup. Maak zelf een backup van de *.nx1 bestanden in de programmamap (" +
         mask + ").";
}
inline std::string BackupPlacedIn(const std::string& folder) {
  return "De backup is geplaatst in " + folder;
}
inline std::string ConfirmRestore(const std::string& name) {
  return "Weet u zeker dat u de huidige data wilt overschrijven met de gegevens uit backup " +
         name + "?";
}
inline std::string ConfirmDelete(const std::string& name) {
  return "Weet u zeker dat u backup " + name + " wilt verwijderen?";
}
// The sentence about the clipboard only when the code was put there.
inline std::string UploadDone(const std::string& email, const std::string& code, bool on_clipboard) {
  return "De backup is verzonden. Stuur de volgende code naar de helpdesk (" + email +
         ") met uw vraag: " + code +
         (on_clipboard ? "\r\nDe code is op het klembord geplaatst, u kunt deze plakken met ctrl+v."
                       : "");
}
inline std::string ErrorOccurred(const std::string& what) {
  return "Er is een fout opgetreden: " + what;
}
// Our own: a restore refuses an archive entry that would land outside its folder.
inline std::string UnsafeEntry(const std::string& entry) {
  return "De backup bevat het bestand \"" + entry +
         "\" met een map in de naam. Terugzetten wordt afgebroken; er is niets overschreven.";
}
// Our own: a fetched code must be usable as a file name.
inline std::string UnsafeCode(const std::string& code) {
  return "de code \"" + code + "\" bevat tekens die niet in een bestandsnaam mogen staan.";
}
// Our own: what the helpdesk sent under a code must be a backup to be kept.
inline std::string FetchedNotABackup() {
  return "wat de helpdesk stuurde is geen backup (geen zip-archief met bestanden); er is niets "
         "opgeslagen.";
}
// Our own: fetching a code again asks before it replaces the earlier backup.
inline std::string ConfirmReplaceFetched(const std::string& name) {
  return "Er staat al een backup " + name + " in de map. Wilt u deze vervangen door de backup van "
         "de helpdesk?";
}
// Our own: the user stopped a transfer with the window's cancel button.
inline constexpr const char* kTransferCancelled = "De overdracht is afgebroken.";
// Our own: a backup is named by its bare file name in the backup folder.
inline std::string NotABackupName(const std::string& name) {
  return "\"" + name +
         "\" is geen bestandsnaam in de map met backups. Geef alleen de naam van de backup, zonder map.";
}
// Our own: the mail program could not compose the e-mail.
inline std::string MailProgramFailed(const std::string& program, const std::string& why) {
  return "Het e-mailprogramma (" + program + ") kon het bericht niet klaarzetten (" + why + ").";
}
// Our own: a restore that needs more room than the disk has.
inline std::string NoRoomToRestore(const std::string& folder, const std::string& needed,
                                   const std::string& free) {
  return "Er is te weinig ruimte om de backup terug te zetten: in \"" + folder + "\" is " + needed +
         " nodig en " + free + " vrij. Terugzetten wordt afgebroken; er is niets overschreven.";
}
// Our own: the help file is not beside the program.
inline std::string HelpFileMissing(const std::string& file) {
  return "Het helpbestand \"" + file + "\" kon niet gevonden worden.";
}

}  // namespace tavinor::backup::texts
