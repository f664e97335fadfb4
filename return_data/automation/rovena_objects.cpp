/*
 * Writes out the Rovena members that the description macros in rovena_objects.h only declare, plus
 * the helpers they share. After any null-pointer check, each member does its work inside Guard or
 * GuardReportingCrash, so an exception becomes a failed HRESULT. The Add methods return child
 * objects whose shared pointers alias the parent's record. get_Xml, CommitHeldSave and
 * DiscardHeldSave share id_before_held_save_, so BerichtID is put back when a held save is dropped
 * or fails to commit.
 */
#include "return_data/automation/rovena_objects.h"

#include <charconv>
#include <string>

#include "return_data/records/date_text.h"
#include "return_data/records/diagnostic_log.h"
#include "return_data/records/record_text.h"
#include "return_data/store/store.h"
#include "return_message/assembly/maak_bericht.h"

namespace tavinor::return_data {

using automation::AllocBstr;
using automation::GuardReportingCrash;
using automation::New;
using automation::View;

// Copies the text to ASCII, giving 0 at the first character above 0x7F. It skips one leading '+'
// and accepts the number only when from_chars uses up all of it without overflow: "+42" gives 42,
// "42a" and "" give 0, and "3000000000" gives 0 because it does not fit in 32 bits.
int32_t WholeNumberOr0(const Text& text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7F) return 0;
    ascii += static_cast<char>(c);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last ? value : 0;
}

// The amount is converted and checked before the field is assigned, so a refused amount leaves the
// field as it was; Guard turns the range_error into the failed call.
void automation_values::FromAutomation(CY v, Currency& field) {
  const Currency amount = automation::FromCy(v);
  if (!StoresExactly(amount)) {
    throw std::range_error("Het bedrag " + amount.ToString() +
                           " kan niet exact worden bewaard: boven 1000000000000 euro passen de "
                           "decimalen niet in de aangifteopslag");
  }
  field = amount;
}

// LogActive is checked first so the date is only formatted when a line will be kept.
void LogDateLine(const char* prefix, Date value) {
  if (LogActive()) WriteLog(std::string(prefix) + FormatDayMonthYear(value, "-"));
}

// The text is stored through index 5 before the length check, so a number shorter than 7
// characters stays in the record even though the call fails.
HRESULT TLAWerknemer::put_sofinr(BSTR value) {
  return Guard([&] {
    record().SetIndexedText(5, View(value));
    if (View(value).size() < 7) throw std::runtime_error("Sofinummer is ongeldig");
  });
}

HRESULT TLAWerknemer::AddNominatief(ILANominatief** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Guard([&] {
    // shared_record throws for an object made without a record, before anything is logged or
    // added.
    const std::shared_ptr<TLA_Werknemer>& werknemer = shared_record();
    WriteLog("[N] Nieuwe nominatieve periode aangemaakt.");
    // The period's pointer shares ownership with the employee's pointer, which itself aliases the
    // return, so the new object keeps the whole return alive.
    TLA_Nominatief& nominatief = werknemer->AddNominatief();
    *value = New<TLANominatief>(std::shared_ptr<TLA_Nominatief>(werknemer, &nominatief)).Detach();
  });
}

HRESULT TRovena::AddCollectief(ILACollectief** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Guard([&] {
    // Aliases record_ in the same way, so the collective record lives as long as the return does.
    TLA_Collectief& collectief = record().AddCollectief();
    *value = New<TLACollectief>(std::shared_ptr<TLA_Collectief>(record_, &collectief)).Detach();
  });
}

HRESULT TRovena::AddWerknemer(ILAWerknemer** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return Guard([&] {
    TLA_Werknemer& werknemer = record().AddWerknemer();
    *value = New<TLAWerknemer>(std::shared_ptr<TLA_Werknemer>(record_, &werknemer)).Detach();
  });
}

HRESULT TRovena::get_Xml(BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;  // the empty text, should the build fail
  return GuardReportingCrash(kCrashProgram, [&] {
    // BerichtID is remembered only when no save is held yet, so across several builds in one held
    // save the value from before that save remains the one to restore.
    if (!record().Store().HasHeldSave()) id_before_held_save_ = record().BerichtID;
    const Text xml = return_message::MaakBericht(record());
    *value = AllocBstr(std::u16string_view(xml));
  });
}

HRESULT TRovena::ClearDB() {
  // Passes -1 and an empty text where ClearPeriode passes the caller's period and number.
  return Guard([&] { record().Store().ClearDB(-1, u""); });
}

HRESULT TRovena::BerichtIsVerzonden(int32_t id, VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  // On failure *value is left as the caller had it, unlike the text getters, which set it to null
  // first.
  return Guard([&] { *value = record().Store().BerichtIsVerzonden(id) ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT TRovena::ClearPeriode(int32_t PeriodeID, BSTR Lhnummer) {
  return Guard([&] { record().Store().ClearDB(PeriodeID, View(Lhnummer)); });
}

HRESULT TRovena::get_Correcties(BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return GuardReportingCrash(kCrashProgram,
                             [&] { *value = AllocBstr(std::u16string_view(record().Correcties)); });
}

HRESULT TRovena::get_HoldSave(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  return Guard([&] { *value = record().Store().HoldsSaves() ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT TRovena::put_HoldSave(VARIANT_BOOL value) {
  return Guard([&] { record().Store().HoldSaves(value != 0); });
}

HRESULT TRovena::CommitHeldSave() {
  return Guard([&] {
    // Whether a save was held is read before the commit, so the restore below depends on the state
    // the commit started from.
    const bool held = record().Store().HasHeldSave();
    try {
      record().Store().CommitHeldSave();
    } catch (...) {
      if (held) record().BerichtID = id_before_held_save_;  // the save was undone
      // Rethrown so Guard still reports the failed commit after BerichtID is restored.
      throw;
    }
  });
}

HRESULT TRovena::DiscardHeldSave() {
  return Guard([&] {
    // With no held save there is nothing to drop, and BerichtID is left alone because
    // id_before_held_save_ may hold a value from an earlier save.
    if (!record().Store().HasHeldSave()) return;
    record().Store().DiscardHeldSave();
    record().BerichtID = id_before_held_save_;
  });
}

}  // namespace tavinor::return_data
