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

// One employee with the data of each period in Nominatieven. The fields are
// those of werknemer.def; SofiNr is the key by which the store finds the
// records.
class TLA_Werknemer {
 public:
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) ROVENA_RECORD_FIELD(field, kind)
#include "return_data/records/werknemer.def"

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

  // The fields of aangifte.def.
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) ROVENA_RECORD_FIELD(field, kind)
#include "return_data/records/aangifte.def"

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
