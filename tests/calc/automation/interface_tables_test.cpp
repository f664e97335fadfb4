// The identity of Kalvor's interfaces and classes as clients depend on it:
// member order and dispids, type library, registration, and the kalvor
// client's knowledge of the properties.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc/automation/kalvor_objects.h"
#include "platform/automation/registry.h"
#include "platform/automation/server/member_table.h"
#include "tests/calc/automation/test_support.h"
#include "tools/kalvor/interface_members.h"

namespace kalvor_test {
namespace {

using namespace tavinor::automation;
using tavinor::calc::automation::KalvorLibrary;

// One expected interface: its member table, its name, IID and help text, and its function count.
struct InterfaceCase {
  const InterfaceDescription& table;
  const char* name;
  const char* iid;
  const char* help;
  uint32_t functions;  // a property with get and put counts two
};

// Every interface keeps its name, IID, help text and member order, and its function count counts a
// get and a put separately.
TEST(calc_automation_tables, InterfacesStandInFunctionTableOrderWithTheirIdentity) {
  const InterfaceCase cases[] = {
      {IKalvor::members(), "IKalvor", "{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}",
       "Dispatch interface for ZORBLB2000 Object", 152},
      {IVastComponent::members(), "IVastComponent", "{7EF2F8EB-A4DC-11D4-A432-0040F68C0547}",
       "Dispatch interface for VasteComponenten Object", 43},
      {IVasteComponenten::members(), "IVasteComponenten", "{7EF2F8EF-A4DC-11D4-A432-0040F68C0547}",
       "Dispatch interface for VasteComponenten Object", 6},
      {IRelatiefComponent::members(), "IRelatiefComponent", "{7EF2F8DF-A4DC-11D4-A432-0040F68C0547}",
       "Dispatch interface for RelatiefComponent Object", 96},
      {IRelatiefComponenten::members(), "IRelatiefComponenten", "{7EF2F8E3-A4DC-11D4-A432-0040F68C0547}",
       "Dispatch interface for Grondslagen Object", 6},
      {IGrondslagComponenten::members(), "IGrondslagComponenten", "{7EF2F8E7-A4DC-11D4-A432-0040F68C0547}",
       "Dispatch interface for GrondslagComponenten Object", 1},
  };
  for (const InterfaceCase& c : cases) {
    // SCOPED_TRACE puts the interface name on any failure inside this iteration.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.table.name(), c.name);
    EXPECT_EQ(FormatGuid(c.table.iid()), c.iid);
    EXPECT_EQ(c.table.help(), c.help);
    EXPECT_EQ(c.table.CheckFunctionOrder(), "");
    EXPECT_EQ(c.table.function_count(), c.functions);
  }
}

// Rows whose dispid does not follow their place, and members whose kind or
// parameters clients rely on.
TEST(calc_automation_tables, DispidsAndKindsOfMembersOutOfSequence) {
  // A member is named together with its kind, because the get and put of a property share one
  // name.
  struct Row {
    const InterfaceDescription& table;
    const char* name;
    DISPID dispid;
    MemberKind kind;
    size_t parameters;
  };
  const Row rows[] = {
      {IKalvor::members(), "OhtByz", 0x14, MemberKind::Get, 0},
      {IKalvor::members(), "LoonLbByz", 0x15, MemberKind::Get, 0},
      {IKalvor::members(), "AddVasteComponentMetFactoren", 0x1f, MemberKind::Method, 4},
      {IKalvor::members(), "AfWerk50plus", 0x47, MemberKind::Put, 1},
      {IKalvor::members(), "AnoniemJn", 0x46, MemberKind::Get, 0},
      {IKalvor::members(), "MeldingItem", 0x41, MemberKind::Get, 1},
      {IKalvor::members(), "AfSchoolStage", 0x5c, MemberKind::Get, 0},
      {IKalvor::members(), "Versie", 0xcd, MemberKind::Get, 0},
      {IKalvor::members(), "ExecuteLB", 0x9, MemberKind::Method, 0},
      {IRelatiefComponent::members(), "AddGrondslag", 0x5, MemberKind::Method, 0},
      {IRelatiefComponent::members(), "Eindheffing", 0x37, MemberKind::Get, 0},
      {IRelatiefComponent::members(), "StelParametersIn", 0x1b, MemberKind::Method, 5},
      {IRelatiefComponent::members(), "CumulatieveWerk", 0xcb, MemberKind::Put, 1},
      {IVastComponent::members(), "KleineBanenRegeling", 0xc9, MemberKind::Get, 0},
      {IRelatiefComponenten::members(), "Count", 0xa, MemberKind::Get, 0},
      {IVasteComponenten::members(), "ItemId", 0x3, MemberKind::Method, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool found = false;
    for (const Member& m : row.table.members()) {
      // Both name and kind must match. The loop does not stop at the first match, so every
      // matching row is checked.
      if (m.name != row.name || m.kind != row.kind) continue;
      found = true;
      EXPECT_EQ(m.dispid, row.dispid);
      EXPECT_EQ(m.parameters.size(), row.parameters);
    }
    // A row that names no member in its table fails here rather than passing silently.
    EXPECT_TRUE(found);
  }
}

// The type library has a fixed name, help text and version, and lists its classes in a fixed order
// with their identity and interfaces.
TEST(calc_automation_tables, TypeLibraryListsTheFiveClassesInRegistrationOrder) {
  const TypeLibrary& library = KalvorLibrary();
  EXPECT_EQ(library.name(), "Kalvor");
  EXPECT_EQ(library.help(), "ZORB Loonberekeningsmodule v2000");
  EXPECT_EQ(library.major(), 1);
  EXPECT_EQ(library.minor(), 0);
  struct ClassCase {
    const char* name;
    const char* class_id;
    const char* help;
    std::vector<std::string> interfaces;
  };
  const ClassCase expected[] = {
      {"VastComponent", "{7EF2F8ED-A4DC-11D4-A432-0040F68C0547}", "VasteComponenten Object", {"IVastComponent"}},
      {"RelatiefComponenten", "{7EF2F8E5-A4DC-11D4-A432-0040F68C0547}", "Grondslagen Object",
       {"IRelatiefComponenten", "IGrondslagComponenten"}},
      {"RelatiefComponent", "{7EF2F8E1-A4DC-11D4-A432-0040F68C0547}", "RelatiefComponent Object",
       {"IRelatiefComponent"}},
      {"VasteComponenten", "{7EF2F8F1-A4DC-11D4-A432-0040F68C0547}", "VasteComponenten Object",
       {"IVasteComponenten"}},
      {"Kalvor", "{7EF2F8C7-A4DC-11D4-A432-0040F68C0547}", "ZORBLB2000 Object", {"IKalvor"}},
  };
  // Classes are compared by position, so both the count and the order matter.
  ASSERT_EQ(library.classes().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ClassEntry& entry = library.classes()[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entry.name, expected[i].name);
    EXPECT_EQ(FormatGuid(entry.class_id), expected[i].class_id);
    EXPECT_EQ(entry.help, expected[i].help);
    // Every class is registered with the Apartment threading model.
    EXPECT_EQ(entry.threading_model, "Apartment");
    // A class's ProgID is the library name, a dot, and the class name.
    EXPECT_EQ(library.ProgIdOf(entry), std::string("Kalvor.") + expected[i].name);
    std::vector<std::string> interfaces;
    // Each entry holds functions that return an interface description; they are called to collect
    // the interface names in order.
    for (auto describe : entry.interfaces) interfaces.push_back(describe()->name());
    EXPECT_EQ(interfaces, expected[i].interfaces);
  }
}

// The fixture registers the library into a registry file under folder_.
class calc_automation_registration : public RegisteredKalvor {};

TEST_F(calc_automation_registration, RegistersClassesProgramIdsAndTypeLibrary) {
  // Registration writes five classes, finds the calculation class by its ProgID, records the
  // canonical library path, and adds one type library.
  const Registry registry = Registry::Load(folder_ / "registry.ini");
  ASSERT_EQ(registry.classes().size(), 5u);
  const ClassRegistration* kalvor = registry.FindProgId("Kalvor.Kalvor");
  ASSERT_NE(kalvor, nullptr);
  EXPECT_TRUE(kalvor->class_id == kalvor::kKalvorClassId);
  // The lookup by "Kalvor.Kalvor" gives a class whose recorded prog_id carries the ".1" suffix.
  EXPECT_EQ(kalvor->prog_id, "Kalvor.Kalvor.1");
  // The library is recorded by its canonical path, so the comparison also uses the canonical form.
  EXPECT_EQ(kalvor->library, std::filesystem::canonical(KALVOR_LIBRARY_PATH).string());
  for (const char* prog_id :
       {"Kalvor.VastComponent", "Kalvor.RelatiefComponent", "Kalvor.RelatiefComponenten", "Kalvor.VasteComponenten"}) {
    EXPECT_NE(registry.FindProgId(prog_id), nullptr) << prog_id;
  }
  ASSERT_EQ(registry.type_libraries().size(), 1u);
  EXPECT_EQ(registry.type_libraries()[0].help, "ZORB Loonberekeningsmodule v2000");

  // With true as its second argument the call takes the registration out again, which leaves no
  // classes in the file.
  ASSERT_EQ(RegisterServerLibrary(KALVOR_LIBRARY_PATH, true), S_OK);
  EXPECT_TRUE(Registry::Load(folder_ / "registry.ini").classes().empty());
}

// The kalvor client lists the readable properties itself; they must be
// exactly those of the interfaces, with the same types and writability.
TEST(calc_automation_tables, ClientPropertyListsMatchTheInterfaces) {
  using tavinor::kalvor::ValueType;
  struct Pair {
    const InterfaceDescription& table;
    const tavinor::kalvor::InterfaceProperties& client;
  };
  const Pair pairs[] = {
      {IKalvor::members(), tavinor::kalvor::KalvorProperties()},
      {IVastComponent::members(), tavinor::kalvor::VastComponentProperties()},
      {IRelatiefComponent::members(), tavinor::kalvor::RelatiefComponentProperties()},
  };
  // The VARIANT result type of a get is mapped to the client's ValueType, and any other type is
  // taken as Text.
  auto type_of = [](const Member& m) {
    switch (m.result) {
      case VT_I4:
        return ValueType::Int;
      case VT_R8:
        return ValueType::Double;
      case VT_BOOL:
        return ValueType::Bool;
      case VT_DATE:
        return ValueType::Date;
      default:
        return ValueType::Text;
    }
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.table.name());
    EXPECT_EQ(pair.client.interface_name, pair.table.name());
    std::vector<std::string> server_order;
    std::map<std::string, std::pair<ValueType, bool>> server;
    // First pass: the readable properties are the gets without parameters, in table order, so a
    // get with a parameter such as MeldingItem is left out.
    for (const Member& m : pair.table.members()) {
      if (m.kind == MemberKind::Get && m.parameters.empty()) {
        server_order.push_back(m.name);
        server[m.name] = {type_of(m), false};
      }
    }
    for (const Member& m : pair.table.members()) {
      // Second pass: a put marks its property writable. at() throws when a put has no
      // parameterless get, which fails the comparison.
      if (m.kind == MemberKind::Put) server.at(m.name).second = true;
    }
    std::vector<std::string> client_order;
    for (const tavinor::kalvor::Property& p : pair.client.properties) {
      client_order.emplace_back(p.name);
      // A client property the server lacks stops the check for this interface before its type and
      // writability are read.
      ASSERT_TRUE(server.count(std::string(p.name))) << p.name;
      EXPECT_EQ(server[std::string(p.name)].first, p.type) << p.name;
      EXPECT_EQ(server[std::string(p.name)].second, p.writable) << p.name;
    }
    // The client must list the properties in the same order as the interface.
    EXPECT_EQ(client_order, server_order);
  }
}

}  // namespace
}  // namespace kalvor_test
