// The member tables of Rovena's five interfaces: names, dispids and types in
// function-table order, expanded from the description files. They drive name
// look-up, Invoke, the type information and registration.
#include "return_data/automation/rovena_interfaces.h"

#include "platform/automation/server/member_table.h"

using namespace tavinor::automation;

// The row of a property of a description file; a date says so.
#define ROVENA_MEMBER_PROPERTY(Interface, member, dispid, kind) \
  Property(#member, dispid, &Interface::get_##member, &Interface::put_##member) ROVENA_MEMBER_MARK_##kind
#define ROVENA_MEMBER_MARK_Integer
#define ROVENA_MEMBER_MARK_Cardinal
#define ROVENA_MEMBER_MARK_Currency
// Each kind pastes into one of these marks: Date appends .Date() to the row, and the other kinds
// add nothing. A kind without a mark defined here leaves the pasted name in the row, and the row
// does not compile.
#define ROVENA_MEMBER_MARK_Date .Date()

// The forms of werknemer.def and aangifte.def as member tables.
#define ROVENA_LIST(...) __VA_ARGS__
// Read-write access gives a row with both getter and putter.
#define ROVENA_ROWS_RW(member, dispid) Property(#member, dispid, &I::get_##member, &I::put_##member)
// Read-only access gives a getter-only row.
#define ROVENA_ROWS_RO(member, dispid) PropertyGet(#member, dispid, &I::get_##member)
#define ROVENA_ROWS_Logged ROVENA_ROWS_RW
#define ROVENA_ROWS_CustomGet ROVENA_ROWS_RW
// The access Indexed(n) pastes into ROVENA_ROWS_Indexed(n), which drops n and leaves
// ROVENA_ROWS_RW to take (member, dispid). An indexed member therefore gets an ordinary get/put
// row.
#define ROVENA_ROWS_Indexed(n) ROVENA_ROWS_RW
#define ROVENA_ROWS_IndexedCustomPut(n) ROVENA_ROWS_RW
#define ROVENA_MEMBER_MARK_Boolean
#define ROVENA_MEMBER_MARK_Char
#define ROVENA_MEMBER_MARK_Text
#define ROVENA_MEMBER_MARK_Digits
#define ROVENA_INTERFACE(Name, guid, help_text)   \
  const InterfaceDescription& Name::members() {   \
    using I = Name;                               \
    static const InterfaceDescription description(#Name, I::iid, help_text, {
// Closes the row list that ROVENA_INTERFACE opened and returns the static.
#define ROVENA_END_INTERFACE(Name) \
  });                              \
  return description;              \
  }
// names arrives in parentheses, and ROVENA_LIST unwraps it into the braces.
#define ROVENA_METHOD(member, dispid, parameters, names) \
  Method(#member, dispid, &I::member).Parameters({ROVENA_LIST names}),
#define ROVENA_PROPERTY(member, dispid, kind, access) \
  ROVENA_ROWS_##access(member, dispid) ROVENA_MEMBER_MARK_##kind,
// A field row drops field and stored and becomes a plain property row.
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) ROVENA_PROPERTY(member, dispid, kind, access)
#define ROVENA_DESCRIPTION_KEEP
#include "return_data/records/aangifte.def"
#include "return_data/records/werknemer.def"
#undef ROVENA_DESCRIPTION_KEEP
#include "return_data/records/description_end.inc"

// The collectief and nominatief rows come from their own description files. ROVENA_MEMBER_PROPERTY
// gives each row a getter and a putter and ignores field, stored, compared and message.
const InterfaceDescription& ILACollectief::members() {
  static const InterfaceDescription description(
      "ILACollectief", ILACollectief::iid, "Dispatch interface for LACollectief Object",
      {
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_MEMBER_PROPERTY(ILACollectief, member, dispid, kind),
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
      });
  // Every call returns the same static table.
  return description;
}

const InterfaceDescription& ILANominatief::members() {
  static const InterfaceDescription description(
      "ILANominatief", ILANominatief::iid, "Dispatch interface for LANominatief Object",
      {
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_MEMBER_PROPERTY(ILANominatief, member, dispid, kind),
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
      });
  return description;
}
