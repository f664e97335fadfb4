// The member tables of Kalvor's interfaces: name, dispid and kind of every
// function, in function-table order, expanded from the interface
// descriptions. They drive name look-up, Invoke and the type information;
// the dispids are those clients have always used.
#include "calc/automation/kalvor_interfaces.h"
#include "platform/automation/server/member_table.h"

using namespace tavinor::automation;

#define KALVOR_LIST(...) __VA_ARGS__
#define KALVOR_ROWS_RW(Name, dispid) Property(#Name, dispid, &I::get_##Name, &I::put_##Name)
#define KALVOR_ROWS_RO(Name, dispid) PropertyGet(#Name, dispid, &I::get_##Name)
// A DATE is a double: the rows of a date say so.
#define KALVOR_MARK_Int
#define KALVOR_MARK_Double
#define KALVOR_MARK_Bool
#define KALVOR_MARK_Text
#define KALVOR_MARK_Date .Date()

#define KALVOR_INTERFACE(Name, guid, help_text)                     \
  const InterfaceDescription& Name::members() {               \
    using I = Name;                                           \
    static const InterfaceDescription description(#Name, I::iid, help_text, {
#define KALVOR_END_INTERFACE(Name) \
  });                              \
  return description;              \
  }
#define KALVOR_METHOD(Name, dispid, parameters, names) \
  Method(#Name, dispid, &I::Name).Parameters({KALVOR_LIST names}),
#define KALVOR_INDEXED_GET(Name, dispid, parameters, names) \
  PropertyGet(#Name, dispid, &I::get_##Name).Parameters({KALVOR_LIST names}),
#define KALVOR_PROPERTY(Name, dispid, Type, Access, Binding, Target) \
  KALVOR_ROWS_##Access(Name, dispid) KALVOR_MARK_##Type,
#include "calc/automation/interfaces/all.def"
