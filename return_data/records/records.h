#pragma once
// The records of one wage tax return: the return header, its employees, each
// employee's data per period, and the employer's collective records.
//
// Every property is a public field named as the tax authority's message names
// it. Properties with an index in the property table (property_table.h) are
// texts written through SetIndexedText, which removes control characters;
// write those only through it. Everything else is stored as given.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"
#include "return_data/records/owned_list.h"
#include "return_data/records/rovena_fields.h"

namespace tavinor::return_data {

// The types of record properties, in the order of the alternatives of
// PropertyValue and Property::field (property_table.h).
enum class PropertyType { Integer, Cardinal, Boolean, Char, Currency, Date, Text };

using Text = std::u16string;

// Removes every character below 32 and from 128 to 159; the rest keep their
// order. An empty text gives an empty text.
Text CleanText(std::u16string_view value);

// One employee in one period. Amounts in euros. The fields are those of
// nominatief.def.
class TLA_Nominatief {
 public:
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_RECORD_FIELD(field, kind)
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF

  // True when `stored` is absent or agrees in every reported amount (not in
  // PeriodeID and the car, childcare, life-course and VerstrAanv amounts).
  // Logs the outcome with both records' first days.
  bool CompareWith(const TLA_Nominatief* stored) const;
};

// The employer's totals for one period, in whole euros. The fields are those
// of collectief.def.
class TLA_Collectief {
 public:
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_RECORD_FIELD(field, kind)
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF

  // True when `stored` is absent or agrees in every compared total; stops at
  // the first difference and logs it ("Compare collectief FAILED: ...").
  bool CompareWith(const TLA_Collectief* stored) const;
};

// One employee with the data of each period in Nominatieven.
class TLA_Werknemer {
 public:
  int32_t CAO = 0;
  int32_t CdAard = 0;
  bool IndPkAgh = false;
  bool IndPkNwArbvOudWn = false;
  bool IndPkInDnstOudWn = false;
  bool IndPma = false;
  bool IndWgldOudRegl = false;
  char16_t CdBepTd = 0;
  Text CdIncInkVerm;
  char16_t CdZvw = 0;
  Date DatAanv = 0;
  Date Gebdat = 0;
  int32_t Gesl = 0;
  int32_t HuisNr = 0;
  Text HuisNrToev;
  bool IndLhKort = false;
  bool IndRgmlArb = false;
  bool IndSA03 = false;
  bool IndSA43 = false;
  bool IndVakBn = false;
  bool IndWAO = false;
  bool IndWW = false;
  bool IndZW = false;
  Text LandCd;       // indexed 1
  Text CdRdnGnBijt;  // holds digits
  Text LbTab;
  int32_t Nat = 0;
  Text Pc;      // indexed 2
  Text Regio;   // indexed 3
  Text SignNm;  // indexed 4
  Text SofiNr;  // indexed 5; the key by which the store finds the records
  int32_t SrtIV = 0;
  Text Str;     // indexed 6
  Text Voorl;   // indexed 7
  Text Voorv;   // indexed 8
  Text Woonpl;  // indexed 9
  Text CdInvlVpl;
  Text PersNr;  // indexed 10
  Date Uitdienst = 0;
  int32_t Sect = 0;
  int32_t RisGrp = 0;
  int32_t FsIndFZ = 0;
  int32_t NumIV = 0;

  OwnedList<TLA_Nominatief> Nominatieven;

  // Appends a new, empty record for one period.
  TLA_Nominatief& AddNominatief();
  // Stores the cleaned value in the text with that index (1..10); setting
  // SofiNr (5) logs "[W] Werknemer sofi %s aangemaakt" with the value as
  // passed. Throws std::out_of_range for another index.
  void SetIndexedText(int index, std::u16string_view value);
};

class TRovenaDM;

// The return: header, employees and collective records. It holds the store
// connection it was made with for as long as it lives.
class TLA_Aangifte {
 public:
  // Opens the store; throws the store's error when that fails.
  using StoreOpener = std::function<std::shared_ptr<TRovenaDM>()>;

  // Logs "[A] Aangifterecord aangemaakt", then opens the store. If the store
  // cannot be opened the error propagates and no return exists.
  explicit TLA_Aangifte(const StoreOpener& open_store);
  // A return without a store (Store() throws); logs like the other.
  TLA_Aangifte();
  ~TLA_Aangifte();
  TLA_Aangifte(const TLA_Aangifte&) = delete;
  TLA_Aangifte& operator=(const TLA_Aangifte&) = delete;

  Text LhNr;            // indexed 1
  Text NmIP;            // indexed 2
  Text Contactpersoon;  // indexed 3
  Text Telefoonnummer;  // indexed 4
  int32_t PeriodeID = 0;
  int32_t BerichtID = 0;
  int32_t TotaalGeneraal = 0;
  Text Correcties;
  // No operation assigns it: it reads 0 for every return.
  int32_t VolgNr = 0;

  OwnedList<TLA_Werknemer> Werknemers;
  OwnedList<TLA_Collectief> Collectieven;

  // Appends a new, empty employee.
  TLA_Werknemer& AddWerknemer();
  // Logs "[C] Collectiefrecord aangemaakt" and appends a new, empty record.
  TLA_Collectief& AddCollectief();
  // Stores the cleaned value in the text with that index (1..4); setting LhNr
  // (1) logs "[A] Aangifte LhNr %s aangemaakt" with the value as passed.
  // Throws std::out_of_range for another index.
  void SetIndexedText(int index, std::u16string_view value);

  bool HasStore() const { return store_ != nullptr; }
  // The connection this return opened. Throws std::logic_error when the
  // return was made without one.
  TRovenaDM& Store() const;

 private:
  std::shared_ptr<TRovenaDM> store_;
};

}  // namespace tavinor::return_data
