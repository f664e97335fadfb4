#pragma once
// The store of built returns: every message Rovena builds is kept with a copy
// of every record of its return, so that the next message of a payroll tax
// number gets the next sequence number and the message assembly can compare
// the records of earlier periods with the versions last sent.
//
// One TRovenaDM is one connection to the four table files of one database
// folder (table_files.h). Each return object opens its own, so two returns
// alive at once each work on their own connection; SQLite's locks (with a
// 60 second wait) keep their writes apart.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "return_data/records/records.h"
#include "return_data/store/sqlite_database.h"

namespace tavinor::return_data {

class TRovenaDM {
 public:
  // Opens the tables in `folder`, creating missing table files with the
  // layout. Throws StoreError, naming the folder or file, when that fails.
  static std::shared_ptr<TRovenaDM> Open(const std::filesystem::path& folder);
  ~TRovenaDM();
  TRovenaDM(const TRovenaDM&) = delete;
  TRovenaDM& operator=(const TRovenaDM&) = delete;

  // The sequence number of the next message of that payroll tax number, as
  // decimal text: one more than the highest of its sent returns, "1" when
  // none was sent.
  Text NextVolgnummer(std::u16string_view LhNr);

  // Stores the message and a copy of every record of the return in one
  // transaction (a failure leaves nothing of it) and returns the new id of
  // the stored return, unsent. While saves are held the transaction stays
  // open, and the return is kept only by CommitHeldSave; a save while an
  // earlier one is held throws StoreError.
  int32_t SaveAangifte(const TLA_Aangifte& aangifte, std::u16string_view bericht);

  // Holding saves lets a caller deliver the message first and keep the
  // return only once that worked: until CommitHeldSave the save can be
  // undone (DiscardHeldSave, or closing the store), and a process killed
  // meanwhile leaves nothing of it either. The held transaction keeps the
  // store's write lock, so other writers wait.
  void HoldSaves(bool hold) { hold_saves_ = hold; }
  bool HoldsSaves() const { return hold_saves_; }
  // Whether a held save waits for CommitHeldSave or DiscardHeldSave.
  bool HasHeldSave() const;
  // Throws StoreError when no save is held or the commit fails (then the
  // save is undone).
  void CommitHeldSave();
  // Undoes the held save, if any.
  void DiscardHeldSave() noexcept;

  // The version of a record stored by the sent returns of `LhNr` for period
  // currentPeriod - 1, from the return with the highest sequence number;
  // nullptr when there is none. The record is new and owned by the caller.
  // Each lookup runs its query once per (currentPeriod, LhNr) on this
  // connection and then finds records through an index of that result;
  // ClearDB and BerichtIsVerzonden on this connection make it run again
  // (changes by other connections show in the next return object).
  std::unique_ptr<TLA_Nominatief> LoadNominatief(int32_t currentPeriod, int32_t period,
                                                 std::u16string_view sofinr, std::u16string_view LhNr);
  // Throws StoreError "Foutmelding ..." when the stored employee cannot be read.
  std::unique_ptr<TLA_Werknemer> LoadWerknemer(int32_t currentPeriod, int32_t period,
                                               std::u16string_view sofinr, std::u16string_view LhNr);
  std::unique_ptr<TLA_Collectief> LoadCollectief(int32_t currentPeriod, int32_t period,
                                                 std::u16string_view LhNr);

  // n = -1: empties all four tables. Otherwise removes every unsent return of
  // Lhnummer whose id is below n, and the records of every return below n that
  // is not sent. Sent returns and their records stay. One transaction.
  void ClearDB(int32_t n, std::u16string_view Lhnummer);

  // Marks the stored return sent; false when no return has that id.
  bool BerichtIsVerzonden(int32_t id);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Impl;
  explicit TRovenaDM(const std::filesystem::path& folder);
  // The rows of one save, inside the caller's transaction.
  int32_t InsertAangifte(const TLA_Aangifte& aangifte, std::u16string_view bericht);

  std::filesystem::path folder_;
  std::unique_ptr<Impl> impl_;
  bool hold_saves_ = false;
};

// A new return whose store is the folder given; the current directory, made
// absolute, when none is given. Logs and throws as TLA_Aangifte's creation.
std::unique_ptr<TLA_Aangifte> CreateAangifte(std::filesystem::path folder = {});

}  // namespace tavinor::return_data
