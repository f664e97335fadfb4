#pragma once
// Rovena's automation classes. Each forwards to one record of the return:
//
//   TRovena        IRovenaXtd     the return it created (TLA_Aangifte)
//   TLAWerknemer   ILAWerknemer   an employee of that return
//   TLACollectief  ILACollectief  a collective record of that return
//   TLANominatief  ILANominatief  one period of an employee
//
// Records are held by shared pointers that alias the return, so a child
// object keeps the whole return (and its store connection) alive: a child
// never points at freed memory, whatever order the client releases in.
//
// Every member runs inside Guard: an exception becomes E_UNEXPECTED with its
// message as description and the class's program id as source, and whatever
// was stored before it stays stored.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/automation/server/server_object.h"
#include "platform/automation/text.h"
#include "platform/automation/variant.h"
#include "return_data/automation/rovena_interfaces.h"
#include "return_data/records/records.h"

namespace tavinor::return_data {

// The program name of Rovena's crash reports.
inline constexpr const char* kCrashProgram = "rovena";

namespace automation_values {

inline int32_t ToAutomation(int32_t v) { return v; }
// A Cardinal gives its 32 bits unchanged.
inline int32_t ToAutomation(uint32_t v) { return static_cast<int32_t>(v); }
inline VARIANT_BOOL ToAutomation(bool v) { return v ? VARIANT_TRUE : VARIANT_FALSE; }
inline double ToAutomation(double v) { return v; }
inline CY ToAutomation(Currency v) { return automation::ToCy(v); }
inline BSTR ToAutomation(const Text& v) { return automation::AllocBstr(std::u16string_view(v)); }

inline void FromAutomation(int32_t v, int32_t& field) { field = v; }
inline void FromAutomation(int32_t v, uint32_t& field) { field = static_cast<uint32_t>(v); }
// Any non-zero value means true.
inline void FromAutomation(VARIANT_BOOL v, bool& field) { field = v != 0; }
inline void FromAutomation(double v, double& field) { field = v; }
// An amount the store could not read back exactly is refused: it would
// break the next period's build or make a correction out of nothing.
void FromAutomation(CY v, Currency& field);
inline void FromAutomation(BSTR v, Text& field) { field = Text(automation::View(v)); }

}  // namespace automation_values

// Writes the log line of a date put: the prefix and the date as "DD-MM-YYYY".
void LogDateLine(const char* prefix, Date value);

// What every Rovena class shares: the record it forwards to, and gets and
// puts of record fields. Derived names kProgId (the error source) and
// kWithoutRecord (the error of an object that has no record).
template <class Derived, class Interface, class Record, class... More>
class RecordObject : public automation::ServerObject<Derived, Interface, More...> {
 public:
  explicit RecordObject(std::shared_ptr<Record> record) : record_(std::move(record)) {}

 protected:
  // Throws std::logic_error (Derived::kWithoutRecord) for an object that
  // was created without a record.
  Record& record() const {
    if (!record_) throw std::logic_error(Derived::kWithoutRecord);
    return *record_;
  }
  const std::shared_ptr<Record>& shared_record() const {
    record();
    return record_;
  }

  template <class Value, class Field>
  HRESULT Get(Value* out, Field Record::*field) {
    if (!out) return E_POINTER;
    return this->Guard([&] { *out = automation_values::ToAutomation(record().*field); });
  }
  template <class Value, class Field>
  HRESULT Put(Value value, Field Record::*field) {
    return this->Guard([&] { automation_values::FromAutomation(value, record().*field); });
  }
  // A text through the record's indexed text setter (cleaned, maybe logged).
  HRESULT PutIndexed(BSTR value, int index) {
    return this->Guard([&] { record().SetIndexedText(index, automation::View(value)); });
  }
  // A one-character code: read as a text of exactly one character (the zero
  // character when none was stored); a put keeps the first character only,
  // an empty text stores the zero character.
  HRESULT GetChar(BSTR* out, char16_t Record::*field) {
    if (!out) return E_POINTER;
    return this->Guard([&] {
      const char16_t c = record().*field;
      *out = automation::AllocBstr(std::u16string_view(&c, 1));
    });
  }
  HRESULT PutChar(BSTR value, char16_t Record::*field) {
    return this->Guard([&] {
      const std::u16string_view text = automation::View(value);
      record().*field = text.empty() ? u'\0' : text.front();
    });
  }
  // Stores the date, then logs the prefix and the date as "DD-MM-YYYY".
  HRESULT PutDateLogged(DATE value, Date Record::*field, const char* prefix) {
    return this->Guard([&] {
      record().*field = value;
      LogDateLine(prefix, value);
    });
  }

  std::shared_ptr<Record> record_;
};

// The get and put of a field of a description file (return_data/records/*.def):
// the put of a date logs the tag, the field and the date.
#define ROVENA_WRAPPERS(Record, tag, member, field, kind)                                     \
  HRESULT get_##member(ROVENA_AUTOMATION_TYPE_##kind* value) override {                       \
    return Get(value, &Record::field);                                                        \
  }                                                                                           \
  HRESULT put_##member(ROVENA_AUTOMATION_TYPE_##kind value) override {                        \
    return ROVENA_PUT_##kind(Record, tag, field);                                             \
  }
#define ROVENA_PUT_Integer(Record, tag, field) Put(value, &Record::field)
#define ROVENA_PUT_Cardinal(Record, tag, field) Put(value, &Record::field)
#define ROVENA_PUT_Currency(Record, tag, field) Put(value, &Record::field)
#define ROVENA_PUT_Date(Record, tag, field) PutDateLogged(value, &Record::field, tag #field ": ")

class TLANominatief final : public RecordObject<TLANominatief, ILANominatief, TLA_Nominatief> {
 public:
  static constexpr const char* kProgId = "Rovena.LANominatief";
  static constexpr const char* kWithoutRecord =
      "Dit LANominatief-object hoort bij geen werknemer: maak het met AddNominatief van een LAWerknemer";

  // Made by class id: no record behind it, every member fails.
  TLANominatief() : RecordObject(nullptr) {}
  explicit TLANominatief(std::shared_ptr<TLA_Nominatief> record) : RecordObject(std::move(record)) {}

#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_WRAPPERS(TLA_Nominatief, "[N] ", member, field, kind)
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
};

class TLACollectief final : public RecordObject<TLACollectief, ILACollectief, TLA_Collectief> {
 public:
  static constexpr const char* kProgId = "Rovena.LACollectief";
  static constexpr const char* kWithoutRecord = "Dit LACollectief-object heeft geen record";

  // Made by class id: a record of its own that belongs to no return.
  TLACollectief() : RecordObject(std::make_shared<TLA_Collectief>()) {}
  explicit TLACollectief(std::shared_ptr<TLA_Collectief> record) : RecordObject(std::move(record)) {}

#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_WRAPPERS(TLA_Collectief, "[C] ", member, field, kind)
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
};

class TLAWerknemer final : public RecordObject<TLAWerknemer, ILAWerknemer, TLA_Werknemer> {
 public:
  static constexpr const char* kProgId = "Rovena.LAWerknemer";
  static constexpr const char* kWithoutRecord =
      "Dit LAWerknemer-object hoort bij geen aangifte: maak het met AddWerknemer van Rovena.RovenaXtd";

  // Made by class id: no record behind it, every member fails.
  TLAWerknemer() : RecordObject(nullptr) {}
  explicit TLAWerknemer(std::shared_ptr<TLA_Werknemer> record) : RecordObject(std::move(record)) {}

  HRESULT get_CAO(int32_t* value) override { return Get(value, &TLA_Werknemer::CAO); }
  HRESULT put_CAO(int32_t value) override { return Put(value, &TLA_Werknemer::CAO); }
  HRESULT get_CdAard(int32_t* value) override { return Get(value, &TLA_Werknemer::CdAard); }
  HRESULT put_CdAard(int32_t value) override { return Put(value, &TLA_Werknemer::CdAard); }
  HRESULT get_CDBepTd(BSTR* value) override { return GetChar(value, &TLA_Werknemer::CdBepTd); }
  HRESULT put_CDBepTd(BSTR value) override { return PutChar(value, &TLA_Werknemer::CdBepTd); }
  HRESULT get_CdIncInkVerm(BSTR* value) override { return Get(value, &TLA_Werknemer::CdIncInkVerm); }
  HRESULT put_CdIncInkVerm(BSTR value) override { return Put(value, &TLA_Werknemer::CdIncInkVerm); }
  HRESULT get_CdZvw(BSTR* value) override { return GetChar(value, &TLA_Werknemer::CdZvw); }
  HRESULT put_CdZvw(BSTR value) override { return PutChar(value, &TLA_Werknemer::CdZvw); }
  HRESULT get_DatAanv(DATE* value) override { return Get(value, &TLA_Werknemer::DatAanv); }
  HRESULT put_DatAanv(DATE value) override { return PutDateLogged(value, &TLA_Werknemer::DatAanv, "[C] DatAanv: "); }
  HRESULT get_GebDat(DATE* value) override { return Get(value, &TLA_Werknemer::Gebdat); }
  HRESULT put_GebDat(DATE value) override { return PutDateLogged(value, &TLA_Werknemer::Gebdat, "[C] Gebdat: "); }
  HRESULT get_Gesl(int32_t* value) override { return Get(value, &TLA_Werknemer::Gesl); }
  HRESULT put_Gesl(int32_t value) override { return Put(value, &TLA_Werknemer::Gesl); }
  HRESULT get_HuisNr(int32_t* value) override { return Get(value, &TLA_Werknemer::HuisNr); }
  HRESULT put_HuisNr(int32_t value) override { return Put(value, &TLA_Werknemer::HuisNr); }
  HRESULT get_HuisNrToev(BSTR* value) override { return Get(value, &TLA_Werknemer::HuisNrToev); }
  HRESULT put_HuisNrToev(BSTR value) override { return Put(value, &TLA_Werknemer::HuisNrToev); }
  HRESULT get_IndLhKort(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndLhKort); }
  HRESULT put_IndLhKort(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndLhKort); }
  HRESULT get_IndRglmArb(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndRgmlArb); }
  HRESULT put_IndRglmArb(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndRgmlArb); }
  HRESULT get_IndSA03(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndSA03); }
  HRESULT put_IndSA03(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndSA03); }
  HRESULT get_IndSA43(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndSA43); }
  HRESULT put_IndSA43(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndSA43); }
  HRESULT get_IndVakBn(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndVakBn); }
  HRESULT put_IndVakBn(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndVakBn); }
  HRESULT get_IndWAO(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndWAO); }
  HRESULT put_IndWAO(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndWAO); }
  HRESULT get_IndWW(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndWW); }
  HRESULT put_IndWW(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndWW); }
  HRESULT get_IndZw(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndZW); }
  HRESULT put_IndZw(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndZW); }
  HRESULT get_LandCD(BSTR* value) override { return Get(value, &TLA_Werknemer::LandCd); }
  HRESULT put_LandCD(BSTR value) override { return PutIndexed(value, 1); }
  HRESULT get_LbTab(BSTR* value) override { return Get(value, &TLA_Werknemer::LbTab); }
  HRESULT put_LbTab(BSTR value) override { return Put(value, &TLA_Werknemer::LbTab); }
  HRESULT get_Nat(int32_t* value) override { return Get(value, &TLA_Werknemer::Nat); }
  HRESULT put_Nat(int32_t value) override { return Put(value, &TLA_Werknemer::Nat); }
  HRESULT get_PC(BSTR* value) override { return Get(value, &TLA_Werknemer::Pc); }
  HRESULT put_PC(BSTR value) override { return PutIndexed(value, 2); }
  HRESULT get_Regio(BSTR* value) override { return Get(value, &TLA_Werknemer::Regio); }
  HRESULT put_Regio(BSTR value) override { return PutIndexed(value, 3); }
  HRESULT get_SignNm(BSTR* value) override { return Get(value, &TLA_Werknemer::SignNm); }
  HRESULT put_SignNm(BSTR value) override { return PutIndexed(value, 4); }
  HRESULT get_SrtIV(int32_t* value) override { return Get(value, &TLA_Werknemer::SrtIV); }
  HRESULT put_SrtIV(int32_t value) override { return Put(value, &TLA_Werknemer::SrtIV); }
  HRESULT get_Str(BSTR* value) override { return Get(value, &TLA_Werknemer::Str); }
  HRESULT put_Str(BSTR value) override { return PutIndexed(value, 6); }
  HRESULT get_Voorl(BSTR* value) override { return Get(value, &TLA_Werknemer::Voorl); }
  HRESULT put_Voorl(BSTR value) override { return PutIndexed(value, 7); }
  HRESULT get_Voorv(BSTR* value) override { return Get(value, &TLA_Werknemer::Voorv); }
  HRESULT put_Voorv(BSTR value) override { return PutIndexed(value, 8); }
  HRESULT get_Woonpl(BSTR* value) override { return Get(value, &TLA_Werknemer::Woonpl); }
  HRESULT put_Woonpl(BSTR value) override { return PutIndexed(value, 9); }
  HRESULT get_CdInvlVpl(BSTR* value) override { return Get(value, &TLA_Werknemer::CdInvlVpl); }
  HRESULT put_CdInvlVpl(BSTR value) override { return Put(value, &TLA_Werknemer::CdInvlVpl); }
  HRESULT get_PersNr(BSTR* value) override { return Get(value, &TLA_Werknemer::PersNr); }
  HRESULT put_PersNr(BSTR value) override { return PutIndexed(value, 10); }
  HRESULT get_Uitdienst(DATE* value) override { return Get(value, &TLA_Werknemer::Uitdienst); }
  HRESULT put_Uitdienst(DATE value) override { return Put(value, &TLA_Werknemer::Uitdienst); }
  HRESULT get_Sect(int32_t* value) override { return Get(value, &TLA_Werknemer::Sect); }
  HRESULT put_Sect(int32_t value) override { return Put(value, &TLA_Werknemer::Sect); }
  HRESULT get_RisGrp(int32_t* value) override { return Get(value, &TLA_Werknemer::RisGrp); }
  HRESULT put_RisGrp(int32_t value) override { return Put(value, &TLA_Werknemer::RisGrp); }
  HRESULT get_FsIndFZ(int32_t* value) override { return Get(value, &TLA_Werknemer::FsIndFZ); }
  HRESULT put_FsIndFZ(int32_t value) override { return Put(value, &TLA_Werknemer::FsIndFZ); }
  HRESULT get_NumIV(int32_t* value) override { return Get(value, &TLA_Werknemer::NumIV); }
  HRESULT put_NumIV(int32_t value) override { return Put(value, &TLA_Werknemer::NumIV); }
  HRESULT get_IndPkAgh(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndPkAgh); }
  HRESULT put_IndPkAgh(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndPkAgh); }
  HRESULT get_IndPkNwArbvOudWn(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndPkNwArbvOudWn); }
  HRESULT put_IndPkNwArbvOudWn(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndPkNwArbvOudWn); }
  HRESULT get_IndPkInDnstOudWn(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndPkInDnstOudWn); }
  HRESULT put_IndPkInDnstOudWn(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndPkInDnstOudWn); }
  HRESULT get_IndPma(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndPma); }
  HRESULT put_IndPma(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndPma); }
  HRESULT get_IndWgldOudRegl(VARIANT_BOOL* value) override { return Get(value, &TLA_Werknemer::IndWgldOudRegl); }
  HRESULT put_IndWgldOudRegl(VARIANT_BOOL value) override { return Put(value, &TLA_Werknemer::IndWgldOudRegl); }

  // Stored as text; read as a whole number (0 when the text is not one).
  HRESULT get_CdRdnGnBijt(int32_t* value) override;
  HRESULT put_CdRdnGnBijt(int32_t value) override;
  // Cleaned and stored, then fails with "Sofinummer is ongeldig" when the
  // text as passed has fewer than 7 characters; the value stays stored.
  HRESULT get_sofinr(BSTR* value) override { return Get(value, &TLA_Werknemer::SofiNr); }
  HRESULT put_sofinr(BSTR value) override;
  HRESULT AddNominatief(ILANominatief** value) override;
};

class TRovena final : public RecordObject<TRovena, IRovenaXtd, TLA_Aangifte, IRovenaSaveControl> {
 public:
  static constexpr const char* kProgId = "Rovena.RovenaXtd";
  static constexpr const char* kWithoutRecord = "Dit RovenaXtd-object heeft geen aangifte";

  explicit TRovena(std::shared_ptr<TLA_Aangifte> aangifte) : RecordObject(std::move(aangifte)) {}

  HRESULT get_NmIp(BSTR* value) override { return Get(value, &TLA_Aangifte::NmIP); }
  HRESULT put_NmIp(BSTR value) override { return PutIndexed(value, 2); }
  HRESULT get_LhNr(BSTR* value) override { return Get(value, &TLA_Aangifte::LhNr); }
  HRESULT put_LhNr(BSTR value) override { return PutIndexed(value, 1); }
  HRESULT AddCollectief(ILACollectief** value) override;
  HRESULT AddWerknemer(ILAWerknemer** value) override;
  HRESULT get_Contactpersoon(BSTR* value) override { return Get(value, &TLA_Aangifte::Contactpersoon); }
  HRESULT put_Contactpersoon(BSTR value) override { return PutIndexed(value, 3); }
  HRESULT get_Telefoonnummer(BSTR* value) override { return Get(value, &TLA_Aangifte::Telefoonnummer); }
  HRESULT put_Telefoonnummer(BSTR value) override { return PutIndexed(value, 4); }
  // Builds the message and stores it with the return, on every read. A
  // failure goes to the crash reporter and the read gives an empty text.
  HRESULT get_Xml(BSTR* value) override;
  HRESULT get_PeriodeID(int32_t* value) override { return Get(value, &TLA_Aangifte::PeriodeID); }
  HRESULT put_PeriodeID(int32_t value) override { return Put(value, &TLA_Aangifte::PeriodeID); }
  // Empties the store: every stored return goes, sent or not.
  HRESULT ClearDB() override;
  HRESULT get_BerichtID(int32_t* value) override { return Get(value, &TLA_Aangifte::BerichtID); }
  HRESULT BerichtIsVerzonden(int32_t id, VARIANT_BOOL* value) override;
  HRESULT get_VolgNr(int32_t* value) override { return Get(value, &TLA_Aangifte::VolgNr); }
  // Removes the unsent returns of Lhnummer whose id is below PeriodeID, and
  // the records of every unsent return below it.
  HRESULT ClearPeriode(int32_t PeriodeID, BSTR Lhnummer) override;
  HRESULT get_TotaalGeneraal(int32_t* value) override { return Get(value, &TLA_Aangifte::TotaalGeneraal); }
  HRESULT put_TotaalGeneraal(int32_t value) override { return Put(value, &TLA_Aangifte::TotaalGeneraal); }
  // A failure goes to the crash reporter, as for Xml.
  HRESULT get_Correcties(BSTR* value) override;
  HRESULT put_Correcties(BSTR value) override { return Put(value, &TLA_Aangifte::Correcties); }

  HRESULT get_HoldSave(VARIANT_BOOL* value) override;
  HRESULT put_HoldSave(VARIANT_BOOL value) override;
  HRESULT CommitHeldSave() override;
  HRESULT DiscardHeldSave() override;

 private:
  // BerichtID before the held save, for DiscardHeldSave to put back.
  int32_t id_before_held_save_ = 0;
};

}  // namespace tavinor::return_data
