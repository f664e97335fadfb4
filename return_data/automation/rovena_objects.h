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

// The text as a whole number: an optional sign and decimal digits that fit
// in 32 bits; 0 for anything else, the empty text included.
int32_t WholeNumberOr0(const Text& text);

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
  // A text of digits as a whole number: read as 0 when it is not one,
  // written as the number's decimal digits.
  HRESULT GetDigits(int32_t* out, Text Record::*field) {
    if (!out) return E_POINTER;
    return this->Guard([&] { *out = WholeNumberOr0(record().*field); });
  }
  HRESULT PutDigits(int32_t value, Text Record::*field) {
    return this->Guard([&] {
      const std::string digits = std::to_string(value);
      record().*field = Text(digits.begin(), digits.end());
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

// The functions of a member of a description file (return_data/records/*.def):
// a field's get and put as its kind and access say (a date put that is
// Logged logs the tag, the field and the date); every function a description
// leaves to the object is declared here and written out in rovena_objects.cpp.
// The fields of nominatief.def and collectief.def are read and written as
// stored, a date put logged.
#define ROVENA_FIELD_WRAPPERS(Record, tag, member, field, kind, access) \
  ROVENA_GET_##access(Record, member, field, kind)                       \
  ROVENA_PUT_##access(Record, tag, member, field, kind, access)
#define ROVENA_OBJECT_PROPERTY(member, dispid, kind, access)            \
  HRESULT get_##member(ROVENA_AUTOMATION_TYPE_##kind* value) override; \
  ROVENA_OBJECT_PROPERTY_PUT_##access(member, kind)
#define ROVENA_OBJECT_PROPERTY_PUT_RW(member, kind) \
  HRESULT put_##member(ROVENA_AUTOMATION_TYPE_##kind value) override;
#define ROVENA_OBJECT_PROPERTY_PUT_RO(member, kind)
#define ROVENA_OBJECT_METHOD(member, dispid, parameters, names) HRESULT member parameters override;

#define ROVENA_GET_DEFINED(Record, member, field, kind)                        \
  HRESULT get_##member(ROVENA_AUTOMATION_TYPE_##kind* value) override {        \
    return ROVENA_GET_KIND_##kind(Record, field);                              \
  }
#define ROVENA_GET_DECLARED(Record, member, field, kind) \
  HRESULT get_##member(ROVENA_AUTOMATION_TYPE_##kind* value) override;
#define ROVENA_GET_RW ROVENA_GET_DEFINED
#define ROVENA_GET_RO ROVENA_GET_DEFINED
#define ROVENA_GET_Logged ROVENA_GET_DEFINED
#define ROVENA_GET_CustomGet ROVENA_GET_DECLARED
#define ROVENA_GET_Indexed(n) ROVENA_GET_DEFINED
#define ROVENA_GET_IndexedCustomPut(n) ROVENA_GET_DEFINED
#define ROVENA_GET_KIND_Integer(Record, field) Get(value, &Record::field)
#define ROVENA_GET_KIND_Cardinal(Record, field) Get(value, &Record::field)
#define ROVENA_GET_KIND_Boolean(Record, field) Get(value, &Record::field)
#define ROVENA_GET_KIND_Currency(Record, field) Get(value, &Record::field)
#define ROVENA_GET_KIND_Date(Record, field) Get(value, &Record::field)
#define ROVENA_GET_KIND_Text(Record, field) Get(value, &Record::field)
#define ROVENA_GET_KIND_Char(Record, field) GetChar(value, &Record::field)
#define ROVENA_GET_KIND_Digits(Record, field) GetDigits(value, &Record::field)

#define ROVENA_PUT_DEFINED(Record, tag, member, field, kind, access)          \
  HRESULT put_##member(ROVENA_AUTOMATION_TYPE_##kind value) override {        \
    return ROVENA_PUT_BODY_##access(Record, tag, field, kind);                \
  }
#define ROVENA_PUT_DECLARED(Record, tag, member, field, kind, access) \
  HRESULT put_##member(ROVENA_AUTOMATION_TYPE_##kind value) override;
#define ROVENA_PUT_NONE(...)
#define ROVENA_PUT_RW ROVENA_PUT_DEFINED
#define ROVENA_PUT_RO ROVENA_PUT_NONE
#define ROVENA_PUT_Logged ROVENA_PUT_DEFINED
#define ROVENA_PUT_CustomGet ROVENA_PUT_DEFINED
#define ROVENA_PUT_Indexed(n) ROVENA_PUT_DEFINED
#define ROVENA_PUT_IndexedCustomPut(n) ROVENA_PUT_DECLARED
#define ROVENA_PUT_BODY_RW(Record, tag, field, kind) ROVENA_PUT_KIND_##kind(Record, field)
#define ROVENA_PUT_BODY_CustomGet ROVENA_PUT_BODY_RW
#define ROVENA_PUT_BODY_Logged(Record, tag, field, kind) PutDateLogged(value, &Record::field, tag #field ": ")
#define ROVENA_PUT_BODY_Indexed(n) PutIndexed(value, n) ROVENA_PUT_NONE
#define ROVENA_PUT_KIND_Integer(Record, field) Put(value, &Record::field)
#define ROVENA_PUT_KIND_Cardinal(Record, field) Put(value, &Record::field)
#define ROVENA_PUT_KIND_Boolean(Record, field) Put(value, &Record::field)
#define ROVENA_PUT_KIND_Currency(Record, field) Put(value, &Record::field)
#define ROVENA_PUT_KIND_Date(Record, field) Put(value, &Record::field)
#define ROVENA_PUT_KIND_Text(Record, field) Put(value, &Record::field)
#define ROVENA_PUT_KIND_Char(Record, field) PutChar(value, &Record::field)
#define ROVENA_PUT_KIND_Digits(Record, field) PutDigits(value, &Record::field)

#define ROVENA_WRAPPERS(Record, tag, member, field, kind) \
  ROVENA_WRAPPERS_WITH(Record, tag, member, field, kind, ROVENA_PERIOD_ACCESS_##kind)
#define ROVENA_WRAPPERS_WITH(...) ROVENA_FIELD_WRAPPERS(__VA_ARGS__)
#define ROVENA_PERIOD_ACCESS_Integer RW
#define ROVENA_PERIOD_ACCESS_Cardinal RW
#define ROVENA_PERIOD_ACCESS_Currency RW
#define ROVENA_PERIOD_ACCESS_Date Logged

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

#define ROVENA_FIELD(member, dispid, field, kind, stored, access) \
  ROVENA_FIELD_WRAPPERS(TLA_Werknemer, "[C] ", member, field, kind, access)
#define ROVENA_PROPERTY ROVENA_OBJECT_PROPERTY
#define ROVENA_METHOD ROVENA_OBJECT_METHOD
#include "return_data/records/werknemer.def"
};

class TRovena final : public RecordObject<TRovena, IRovenaXtd, TLA_Aangifte, IRovenaSaveControl> {
 public:
  static constexpr const char* kProgId = "Rovena.RovenaXtd";
  static constexpr const char* kWithoutRecord = "Dit RovenaXtd-object heeft geen aangifte";

  explicit TRovena(std::shared_ptr<TLA_Aangifte> aangifte) : RecordObject(std::move(aangifte)) {}

#define ROVENA_FIELD(member, dispid, field, kind, stored, access) \
  ROVENA_FIELD_WRAPPERS(TLA_Aangifte, "[A] ", member, field, kind, access)
#define ROVENA_PROPERTY ROVENA_OBJECT_PROPERTY
#define ROVENA_METHOD ROVENA_OBJECT_METHOD
#include "return_data/records/aangifte.def"

 private:
  // BerichtID before the held save, for DiscardHeldSave to put back.
  int32_t id_before_held_save_ = 0;
};

}  // namespace tavinor::return_data
