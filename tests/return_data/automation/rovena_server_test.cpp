// Rovena's automation classes through their interfaces: the type library
// and registration, the member rules, the error rules, object lifetimes,
// and the store behind Xml, BerichtIsVerzonden, ClearDB and ClearPeriode.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/automation/client.h"
#include "platform/automation/registry.h"
#include "platform/automation/text.h"
#include "platform/values/automation_date.h"
#include "platform/values/text.h"
#include "return_data/records/property_table.h"
#include "return_data/automation/rovena_objects.h"
#include "return_data/records/diagnostic_log.h"
#include "tests/return_data/automation/rovena_fixture.h"
#include "tests/return_message/message_checks.h"

namespace tavinor::return_data {
namespace {

namespace fs = std::filesystem;
using automation::Bstr;
using automation::ComPtr;
using automation::Call;
using automation::Get;
using automation::Put;
using automation::Variant;
using testing_support::RovenaTest;

using return_data_automation = RovenaTest;

// Copies the characters of the BSTR, as given by automation::View, into a u16string that the
// caller can compare.
std::u16string Read(BSTR text) { return std::u16string(automation::View(text)); }

template <class I>
std::u16string GetText(I* object, HRESULT (I::*get)(BSTR*)) {
  // Calls a BSTR getter through a member pointer, expects S_OK, and returns the text that the
  // getter put in the Bstr.
  Bstr text;
  EXPECT_EQ((object->*get)(text.Put()), S_OK);
  return Read(text.Get());
}

TEST_F(return_data_automation, TypeLibraryDescribesFourClassesWithTheirInterfaces) {
  const automation::TypeLibrary& library = RovenaLibrary();
  // The library is named Rovena with version 1.0, and its guid must be the kRovenaLibraryId
  // constant.
  EXPECT_EQ(library.name(), "Rovena");
  EXPECT_EQ(library.help(), "Rovena Library");
  EXPECT_TRUE(library.guid() == rovena::kRovenaLibraryId);
  EXPECT_EQ(library.major(), 1);
  EXPECT_EQ(library.minor(), 0);

  struct Expected {
    const char* prog_id;
    const char* help;
    const automation::InterfaceDescription& members;
    uint32_t functions;
    const char* interface_help;
  };
  // The function counts and help texts of the four default interfaces, in the order that the
  // library lists its classes.
  const Expected expected[] = {
      {"Rovena.RovenaXtd", "Rovena Object", IRovenaXtd::members(), 22, "Dispatch interface for Rovena Object"},
      {"Rovena.LAWerknemer", "LAWerknemer Object", ILAWerknemer::members(), 87,
       "Dispatch interface for LAWerknemer Object"},
      {"Rovena.LACollectief", "LACollectief Object", ILACollectief::members(), 92,
       "Dispatch interface for LACollectief Object"},
      {"Rovena.LANominatief", "LANominatief Object", ILANominatief::members(), 76,
       "Dispatch interface for LANominatief Object"},
  };
  // Classes are expected in a fixed order with the return class first. Only that class lists a
  // second interface, IRovenaSaveControl.
  ASSERT_EQ(library.classes().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].prog_id);
    const automation::ClassEntry& entry = library.classes()[i];
    EXPECT_EQ(library.ProgIdOf(entry), expected[i].prog_id);
    EXPECT_EQ(entry.help, expected[i].help);
    EXPECT_EQ(entry.threading_model, "Apartment");
    // The default interface first; RovenaXtd also has the one of a client
    // that delivers the message before the return is kept.
    ASSERT_EQ(entry.interfaces.size(), i == 0 ? 2u : 1u);
    // Each interfaces entry is called to get its description, and the result is compared by
    // address, so it must be the very object that members() returns.
    EXPECT_EQ(entry.interfaces[0](), &expected[i].members);
    if (i == 0) {
      EXPECT_EQ(entry.interfaces[1](), &IRovenaSaveControl::members());
    }
    // CheckFunctionOrder must return an empty text, meaning it found nothing wrong with the
    // function order.
    EXPECT_EQ(expected[i].members.function_count(), expected[i].functions);
    EXPECT_EQ(expected[i].members.CheckFunctionOrder(), "");
    EXPECT_EQ(expected[i].members.help(), expected[i].interface_help);
  }
  // Of the four classes, only the first is checked for show_creation_errors.
  EXPECT_TRUE(library.classes()[0].show_creation_errors);
}

// Every row of the five interfaces in function-table order, as written down
// once by hand in tests/data/return_data/rovena_interfaces.txt: function
// index, kind, name, dispid, result type, parameter types and names. A member
// that moves, changes its dispid or its type, or goes missing shows here.
std::string RowsOf(const automation::InterfaceDescription& description) {
  // Writes one line per member: function index, kind, name, dispid and result type, then each
  // parameter type. A parameter name is added after a colon only where one exists, so a member
  // with fewer names than parameters still lists every type. Any kind other than Get or Put is
  // written as "call".
  std::ostringstream out;
  out << "interface " << description.name() << "\n";
  for (const automation::Member& member : description.members()) {
    const char* kind = member.kind == automation::MemberKind::Get   ? "get"
                       : member.kind == automation::MemberKind::Put ? "put"
                                                                    : "call";
    out << member.function_index << " " << kind << " " << member.name << " " << member.dispid << " "
        << member.result;
    for (size_t i = 0; i < member.parameters.size(); ++i) {
      out << " " << member.parameters[i];
      if (i < member.parameter_names.size()) out << ":" << member.parameter_names[i];
    }
    out << "\n";
  }
  return out.str();
}

TEST_F(return_data_automation, InterfacesMatchTheirFixedTable) {
  // The table is read from the source tree named by TAVINOR_SOURCE_DIR. Lines starting with '#'
  // are left out, and the rest must equal the rows of all five interfaces in the order joined
  // below.
  std::ifstream file(fs::path(TAVINOR_SOURCE_DIR) / "tests/data/return_data/rovena_interfaces.txt");
  ASSERT_TRUE(file) << "missing tests/data/return_data/rovena_interfaces.txt";
  std::string expected;
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with("#")) expected += line + "\n";
  }
  const std::string actual = RowsOf(IRovenaXtd::members()) + RowsOf(IRovenaSaveControl::members()) +
                             RowsOf(ILAWerknemer::members()) + RowsOf(ILACollectief::members()) +
                             RowsOf(ILANominatief::members());
  EXPECT_EQ(actual, expected);
}

// Each property put, on a record of its own, changes exactly the field of
// the member's name (letter case aside; two members are spelt otherwise
// than their fields), so a line that sends a member to another field shows.
template <class Object, class Record>
void ExpectEachPutReachesItsOwnField(const automation::InterfaceDescription& members,
                                     const std::map<std::string, std::string>& spelt_otherwise) {
  // The blank record is the baseline. Each put gets a fresh record, so the changes from earlier
  // puts cannot show.
  const auto blank = std::make_shared<Record>();
  for (const automation::Member& member : members.members()) {
    if (member.kind != automation::MemberKind::Put) continue;
    SCOPED_TRACE(member.name);
    const auto record = std::make_shared<Record>();
    const auto object = automation::New<Object>(record);
    IDispatch* dispatch = object.Get();
    // The value's type is taken from the last parameter, the one a put receives. Each value
    // differs from the field of a blank record: 7, true, raw 12345, serial 40544 (2011-01-01) or a
    // text. Otherwise the put would show no change and the check of one changed field would fail.
    const VARTYPE type = member.parameters.back();
    const Variant value = type == VT_I4     ? Variant(int32_t{7})
                          : type == VT_BOOL ? Variant(true)
                          : type == VT_CY   ? Variant(Currency::FromRaw(12345))
                          : type == VT_DATE ? Variant(automation::DateValue{40544})
                                            : Variant("Q12345678");
    Put(dispatch, member.name, value);
    std::vector<std::string> changed;
    // Every property of the record is compared with the blank one, so a put that also touches a
    // second field fails the count of one.
    for (const Property<Record>& property : PropertiesOf<Record>()) {
      if (!(GetValue(*record, property) == GetValue(*blank, property))) changed.emplace_back(property.name);
    }
    const auto renamed = spelt_otherwise.find(member.name);
    const std::string field = renamed == spelt_otherwise.end() ? member.name : renamed->second;
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(EqualsIgnoringAsciiCase(changed[0], field)) << changed[0];
  }
}

TEST_F(return_data_automation, EachPutReachesTheFieldOfItsName) {
  // Two members put to a field spelt differently: IndRglmArb to IndRgmlArb, and EHPublUitk to
  // EHPubUitk.
  ExpectEachPutReachesItsOwnField<TLAWerknemer, TLA_Werknemer>(ILAWerknemer::members(),
                                                               {{"IndRglmArb", "IndRgmlArb"}});
  ExpectEachPutReachesItsOwnField<TRovena, TLA_Aangifte>(IRovenaXtd::members(), {});
  ExpectEachPutReachesItsOwnField<TLANominatief, TLA_Nominatief>(ILANominatief::members(), {});
  ExpectEachPutReachesItsOwnField<TLACollectief, TLA_Collectief>(ILACollectief::members(),
                                                                 {{"EHPublUitk", "EHPubUitk"}});
}

TEST_F(return_data_automation, NamesFindTheirDispidsWithoutRegardToCase) {
  struct Case {
    const automation::InterfaceDescription& members;
    const char* name;
    DISPID dispid;
  };
  const Case cases[] = {
      {IRovenaXtd::members(), "xml", 9},          {IRovenaXtd::members(), "PeriodeID", 5},
      {IRovenaXtd::members(), "Correcties", 15},  {ILAWerknemer::members(), "CdRdnGnBijt", 9},
      {ILAWerknemer::members(), "SOFINR", 27},    {ILAWerknemer::members(), "IndWgldOudRegl", 45},
      {ILACollectief::members(), "PrLnWaoPma", 201}, {ILACollectief::members(), "EhOvsFrfWrkkstrg", 202},
      {ILACollectief::members(), "EhGebrAuto", 34},  {ILANominatief::members(), "PrLnPrSectFnds", 38},
  };
  // Each lookup passes one name and must get the fixed dispid whatever the letter case: "xml"
  // finds Xml at 9 and "SOFINR" finds 27.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string name = automation::ToUtf16(c.name);
    OLECHAR* names[] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(c.members.GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, c.dispid);
  }
}

TEST_F(return_data_automation, RegistrationRecordsTheLibraryAndItsClasses) {
  // AUTOMATION_REGISTRY sends registration to a file in the test folder. It is unset right after
  // loading, so later tests do not write there.
  const fs::path registry_file = folder_ / "registry.ini";
  ::setenv("AUTOMATION_REGISTRY", registry_file.c_str(), 1);
  ASSERT_EQ(automation::RegisterServerLibrary(ROVENA_LIBRARY_PATH, false), S_OK) << LastError();
  const automation::Registry registry = automation::Registry::Load(registry_file);
  ::unsetenv("AUTOMATION_REGISTRY");

  // One type library with locale 0x409, and every class under its prog id, must point to the
  // library's canonical path.
  ASSERT_EQ(registry.type_libraries().size(), 1u);
  EXPECT_EQ(registry.type_libraries()[0].help, "Rovena Library");
  EXPECT_EQ(registry.type_libraries()[0].locale, 0x409u);
  for (const char* prog_id : {"Rovena.RovenaXtd", "Rovena.LAWerknemer", "Rovena.LACollectief", "Rovena.LANominatief"}) {
    SCOPED_TRACE(prog_id);
    const automation::ClassRegistration* entry = registry.FindProgId(prog_id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->version_independent_prog_id, prog_id);
    EXPECT_EQ(entry->threading_model, "Apartment");
    EXPECT_EQ(entry->library, fs::canonical(ROVENA_LIBRARY_PATH).string());
  }
  EXPECT_TRUE(registry.FindProgId("Rovena.RovenaXtd")->class_id == rovena::kRovenaXtdClassId);
}

TEST_F(return_data_automation, SofinrIsCleanedStoredAndThenLengthTested) {
  struct Case {
    std::u16string put;
    bool accepted;
    std::u16string stored;
  };
  // A refused number is still stored, so a put of 5 digits fails yet reads back 12345. The length
  // check counts the TAB, so "\t123456" passes with 7 characters, while the stored value drops it
  // and keeps 6. An empty text is refused.
  const Case cases[] = {
      {u"12345", false, u"12345"},
      {u"1234567", true, u"1234567"},
      {u"123456789", true, u"123456789"},
      {u"\t123456", true, u"123456"},  // the TAB counts for the length, not in the value
      {u"", false, u""},
  };
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  for (const Case& c : cases) {
    SCOPED_TRACE(automation::ToUtf8(c.put));
    // Each case gets a new employee so it starts empty. The error information is cleared before
    // the put, so TakeErrorInfo can only see that put's error.
    ComPtr<ILAWerknemer> werknemer;
    ASSERT_EQ(aangifte->AddWerknemer(werknemer.Put()), S_OK);
    automation::ClearErrorInfo();
    const Bstr value = Bstr::Adopt(automation::AllocBstr(std::u16string_view(c.put)));
    const HRESULT status = werknemer->put_sofinr(value.Get());
    if (c.accepted) {
      EXPECT_EQ(status, S_OK);
    } else {
      EXPECT_EQ(status, E_UNEXPECTED);
      const auto info = automation::TakeErrorInfo();
      ASSERT_TRUE(info);
      EXPECT_EQ(info->description, "Sofinummer is ongeldig");
      EXPECT_EQ(info->source, "Rovena.LAWerknemer");
    }
    EXPECT_EQ(GetText(werknemer.Get(), &ILAWerknemer::get_sofinr), c.stored);
  }
}

TEST_F(return_data_automation, LateBoundFailureCarriesDescriptionAndSource) {
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  // Late bound, the E_UNEXPECTED of the put arrives as DISP_E_EXCEPTION, with the same description
  // and source carried by automation::Error. The refused value is still stored, as in the direct
  // call.
  const Variant werknemer = Call(aangifte.Get(), "AddWerknemer");
  try {
    Put(werknemer.ToDispatch(), "sofinr", Variant("12345"));
    FAIL() << "a short sofi number was accepted";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.status(), DISP_E_EXCEPTION);
    EXPECT_STREQ(e.what(), "Sofinummer is ongeldig");
    EXPECT_EQ(e.source(), "Rovena.LAWerknemer");
  }
  EXPECT_EQ(Get(werknemer.ToDispatch(), "sofinr").ToText(), "12345");
}

TEST_F(return_data_automation, OneCharacterCodesKeepTheFirstCharacter) {
  struct Case {
    std::u16string put;
    std::u16string read;
  };
  // A one-character code keeps only its first character. An empty put reads back as a single NUL,
  // the same value that a new employee starts with.
  const Case cases[] = {{u"AB", u"A"}, {u"K", u"K"}, {u"", std::u16string(1, u'\0')}};
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  ComPtr<ILAWerknemer> werknemer;
  ASSERT_EQ(aangifte->AddWerknemer(werknemer.Put()), S_OK);
  EXPECT_EQ(GetText(werknemer.Get(), &ILAWerknemer::get_CDBepTd), std::u16string(1, u'\0'));
  for (const Case& c : cases) {
    SCOPED_TRACE(automation::ToUtf8(c.put));
    const Bstr value = Bstr::Adopt(automation::AllocBstr(std::u16string_view(c.put)));
    ASSERT_EQ(werknemer->put_CDBepTd(value.Get()), S_OK);
    ASSERT_EQ(werknemer->put_CdZvw(value.Get()), S_OK);
    EXPECT_EQ(GetText(werknemer.Get(), &ILAWerknemer::get_CDBepTd), c.read);
    EXPECT_EQ(GetText(werknemer.Get(), &ILAWerknemer::get_CdZvw), c.read);
  }
}

TEST_F(return_data_automation, ValuesKeepTheirAutomationForm) {
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  ComPtr<ILAWerknemer> werknemer;
  ASSERT_EQ(aangifte->AddWerknemer(werknemer.Put()), S_OK);
  ComPtr<ILANominatief> nominatief;
  ASSERT_EQ(werknemer->AddNominatief(nominatief.Put()), S_OK);

  // CdRdnGnBijt is expected to read 0 while its stored text is empty, as on a new employee, and to
  // read the number put after a put.
  int32_t number = -1;
  EXPECT_EQ(werknemer->get_CdRdnGnBijt(&number), S_OK);
  EXPECT_EQ(number, 0);  // an empty text reads 0
  ASSERT_EQ(werknemer->put_CdRdnGnBijt(7), S_OK);
  EXPECT_EQ(werknemer->get_CdRdnGnBijt(&number), S_OK);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(Get(werknemer.Get(), "CdRdnGnBijt").ToInt(), 7);

  VARIANT_BOOL flag = 0;
  // Any non-zero input is stored as true and read back as VARIANT_TRUE.
  ASSERT_EQ(werknemer->put_IndZw(5), S_OK);  // any non-zero value is true
  EXPECT_EQ(werknemer->get_IndZw(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  ASSERT_EQ(nominatief->put_AantSV(-1), S_OK);  // a Cardinal keeps its 32 bits
  EXPECT_EQ(nominatief->get_AantSV(&number), S_OK);
  EXPECT_EQ(number, -1);

  // A CY goes in and out as raw ten-thousandths: 20001000 is 2000.10 euros.
  CY amount{};
  ASSERT_EQ(nominatief->put_LnLbPh(CY{20001000}), S_OK);
  EXPECT_EQ(nominatief->get_LnLbPh(&amount), S_OK);
  EXPECT_EQ(amount.int64, 20001000);

  // Indexed texts lose their control characters, plain ones keep them.
  Put(werknemer.Get(), "Str", Variant("Hoofd\tstraat"));
  Put(werknemer.Get(), "HuisNrToev", Variant("a\tb"));
  // The control character before the number is gone when LhNr is read, while Correcties keeps its
  // TAB.
  Put(aangifte.Get(), "LhNr", Variant("\x01" "123456789L01"));
  EXPECT_EQ(Get(werknemer.Get(), "Str").ToText(), "Hoofdstraat");
  EXPECT_EQ(Get(werknemer.Get(), "HuisNrToev").ToText(), "a\tb");
  EXPECT_EQ(Get(aangifte.Get(), "LhNr").ToText(), "123456789L01");
  Put(aangifte.Get(), "Correcties", Variant("x\ty"));
  EXPECT_EQ(Get(aangifte.Get(), "Correcties").ToText(), "x\ty");
}

TEST_F(return_data_automation, DatePutsAndNewRecordsAreLogged) {
  const fs::path log_file = folder_ / "ladebug.txt";
  // The log file exists with one empty line before DiagnosticLog opens it. The redirect sends all
  // logging to this log while it is in scope.
  std::ofstream(log_file).put('\n');
  DiagnosticLog log(log_file);
  ScopedLogRedirect redirect(log);

  ComPtr<IRovenaXtd> aangifte = NewReturn();
  ComPtr<ILAWerknemer> werknemer;
  ComPtr<ILANominatief> nominatief;
  ComPtr<ILACollectief> collectief;
  ASSERT_EQ(aangifte->AddWerknemer(werknemer.Put()), S_OK);
  ASSERT_EQ(werknemer->AddNominatief(nominatief.Put()), S_OK);
  ASSERT_EQ(aangifte->AddCollectief(collectief.Put()), S_OK);
  const DATE day = EncodeDate(2011, 1, 31);
  ASSERT_EQ(nominatief->put_DatAanvTv(day), S_OK);
  ASSERT_EQ(nominatief->put_DatEindTv(day), S_OK);
  ASSERT_EQ(werknemer->put_DatAanv(day), S_OK);
  ASSERT_EQ(werknemer->put_GebDat(EncodeDate(1970, 5, 4)), S_OK);
  ASSERT_EQ(werknemer->put_Uitdienst(day), S_OK);
  ASSERT_EQ(collectief->put_DatAanvTv(day), S_OK);
  ASSERT_EQ(collectief->put_DatEindTv(day), S_OK);

  std::vector<std::string> texts;
  // Each line begins with a 24-character time stamp that is cut off. Employee dates are logged
  // with the [C] tag, GebDat is logged as "Gebdat", and the put of Uitdienst adds no line.
  for (const std::string& line : log.lines()) texts.push_back(line.substr(24));  // after the time stamp
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "====== Start logging =====",
                       "[A] Aangifterecord aangemaakt",
                       "[N] Nieuwe nominatieve periode aangemaakt.",
                       "[C] Collectiefrecord aangemaakt",
                       "[N] DatAanvTv: 31-01-2011",
                       "[N] DatEindTv: 31-01-2011",
                       "[C] DatAanv: 31-01-2011",
                       "[C] Gebdat: 04-05-1970",
                       "[C] DatAanvTv: 31-01-2011",
                       "[C] DatEindTv: 31-01-2011",
                   }));
}

TEST_F(return_data_automation, ChildrenKeepTheirRecordsWhenTheReturnIsReleased) {
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  ComPtr<ILAWerknemer> werknemer;
  ComPtr<ILANominatief> nominatief;
  ComPtr<ILACollectief> collectief;
  ASSERT_EQ(aangifte->AddWerknemer(werknemer.Put()), S_OK);
  ASSERT_EQ(werknemer->AddNominatief(nominatief.Put()), S_OK);
  ASSERT_EQ(aangifte->AddCollectief(collectief.Put()), S_OK);
  // After the return and the employee are released, the period and the collective record must
  // still read and write their own values.
  aangifte.Reset();
  werknemer.Reset();

  CY amount{};
  ASSERT_EQ(nominatief->put_LnSV(CY{12345}), S_OK);
  EXPECT_EQ(nominatief->get_LnSV(&amount), S_OK);
  EXPECT_EQ(amount.int64, 12345);
  int32_t total = 0;
  ASSERT_EQ(collectief->put_TotTeBet(1250), S_OK);
  EXPECT_EQ(collectief->get_TotTeBet(&total), S_OK);
  EXPECT_EQ(total, 1250);
}

TEST_F(return_data_automation, DirectlyCreatedChildren) {
  // An employee or a period made by class id belongs to no return: every
  // member fails and says why.
  ComPtr<ILAWerknemer> werknemer;
  ASSERT_EQ(CreateByClassId(rovena::kLAWerknemerClassId, werknemer), S_OK);
  EXPECT_EQ(werknemer->put_CAO(1), E_UNEXPECTED);
  auto info = automation::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, TLAWerknemer::kWithoutRecord);
  EXPECT_EQ(info->source, "Rovena.LAWerknemer");
  ComPtr<ILANominatief> nominatief;
  // AddNominatief fails on an employee that has no record, and it must leave the out pointer
  // empty.
  EXPECT_EQ(werknemer->AddNominatief(nominatief.Put()), E_UNEXPECTED);
  EXPECT_FALSE(nominatief);

  ASSERT_EQ(CreateByClassId(rovena::kLANominatiefClassId, nominatief), S_OK);
  int32_t value = 0;
  EXPECT_EQ(nominatief->get_PeriodeID(&value), E_UNEXPECTED);
  info = automation::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, "Rovena.LANominatief");

  // A collective record made so holds a record of its own.
  ComPtr<ILACollectief> collectief;
  ASSERT_EQ(CreateByClassId(rovena::kLACollectiefClassId, collectief), S_OK);
  ASSERT_EQ(collectief->put_TotTeBet(1000), S_OK);
  EXPECT_EQ(collectief->get_TotTeBet(&value), S_OK);
  EXPECT_EQ(value, 1000);
}

TEST_F(return_data_automation, AStoreThatCannotBeOpenedFailsTheCreationAfterTheBox) {
  // The fixture makes the db folder the current directory, so this file takes the store's place.
  // It starts like an SQLite header followed by bytes that are not a database.
  std::ofstream("Aangiften.nx1") << "SQLite format 3 maar niet echt" << std::string(200, '\1');
  ComPtr<IRovenaXtd> aangifte;
  // Creation must fail with E_UNEXPECTED and no object. The error information names the store, and
  // exactly one error box is shown first.
  EXPECT_EQ(CreateByClassId(rovena::kRovenaXtdClassId, aangifte), E_UNEXPECTED);
  EXPECT_FALSE(aangifte);
  const auto info = automation::TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, "Rovena.RovenaXtd");
  EXPECT_NE(info->description.find("Aangiften"), std::string::npos) << info->description;
  ASSERT_EQ(boxes_.messages().size(), 1u);
  EXPECT_EQ(boxes_.messages()[0].caption, "DAX Error");
  EXPECT_EQ(boxes_.messages()[0].icon, ui::Icon::Error);
  // The box shows the same description with a full stop added when it lacks one.
  std::string shown = info->description;
  if (shown.back() != '.') shown += '.';
  EXPECT_EQ(boxes_.messages()[0].text, shown);
}

// A return of period 1 with one employee and its collective record.
void FillMonth(IRovenaXtd* aangifte) {
  // One period with one collective record and one employee. LnLbPh raw 20001000 must appear in the
  // XML as 2000.10, and TotTeBet 1000 as TotaalGeneraal 1000.
  Put(aangifte, "LhNr", Variant("123456789L01"));
  Put(aangifte, "NmIp", Variant("Bakkerij De Korenschoof"));
  Put(aangifte, "PeriodeID", Variant(int32_t{1}));
  const Variant collectief = Call(aangifte, "AddCollectief");
  Put(collectief.ToDispatch(), "PeriodeID", Variant(int32_t{1}));
  Put(collectief.ToDispatch(), "DatAanvTv", Variant(automation::DateValue{EncodeDate(2011, 1, 1)}));
  Put(collectief.ToDispatch(), "DatEindTv", Variant(automation::DateValue{EncodeDate(2011, 1, 31)}));
  Put(collectief.ToDispatch(), "TotTeBet", Variant(int32_t{1000}));
  const Variant werknemer = Call(aangifte, "AddWerknemer");
  Put(werknemer.ToDispatch(), "sofinr", Variant("111222333"));
  Put(werknemer.ToDispatch(), "SignNm", Variant("Jansen"));
  Put(werknemer.ToDispatch(), "NumIV", Variant(int32_t{1}));
  Put(werknemer.ToDispatch(), "LbTab", Variant("010"));
  Put(werknemer.ToDispatch(), "CdZvw", Variant("K"));
  Put(werknemer.ToDispatch(), "CDBepTd", Variant("F"));
  Put(werknemer.ToDispatch(), "SrtIV", Variant(int32_t{15}));
  Put(werknemer.ToDispatch(), "CdAard", Variant(int32_t{1}));
  Put(werknemer.ToDispatch(), "Gesl", Variant(int32_t{1}));
  Put(werknemer.ToDispatch(), "DatAanv", Variant(automation::DateValue{EncodeDate(2010, 1, 1)}));
  const Variant periode = Call(werknemer.ToDispatch(), "AddNominatief");
  Put(periode.ToDispatch(), "PeriodeID", Variant(int32_t{1}));
  Put(periode.ToDispatch(), "LnLbPh", Variant(Currency::FromRaw(20001000)));
}

TEST_F(return_data_automation, EveryXmlReadBuildsAndStoresAnew) {
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  FillMonth(aangifte.Get());
  // VolgNr reads 0 both before and after the Xml reads.
  int32_t volgnr = -1;
  EXPECT_EQ(aangifte->get_VolgNr(&volgnr), S_OK);
  EXPECT_EQ(volgnr, 0);

  // Each read of Xml builds a new message, so the BerichtID after the second read differs from the
  // first.
  const std::string first_xml = automation::ToUtf8(GetText(aangifte.Get(), &IRovenaXtd::get_Xml));
  int32_t first = 0, second = 0;
  EXPECT_EQ(aangifte->get_BerichtID(&first), S_OK);
  EXPECT_FALSE(GetText(aangifte.Get(), &IRovenaXtd::get_Xml).empty()) << ReportsShown();
  EXPECT_EQ(aangifte->get_BerichtID(&second), S_OK);
  EXPECT_NE(first, second);
  EXPECT_NE(first_xml.find("<LnLbPh>2000.10</LnLbPh>"), std::string::npos) << first_xml;
  EXPECT_EQ(Get(aangifte.Get(), "TotaalGeneraal").ToInt(), 1000);
  EXPECT_EQ(aangifte->get_VolgNr(&volgnr), S_OK);
  EXPECT_EQ(volgnr, 0);
  // The schema check runs only when SchemaCheckUnavailable returns an empty reason.
  if (const std::string why = return_message::checks::SchemaCheckUnavailable(); why.empty()) {
    return_message::checks::ExpectValidMessage(first_xml);
  }

  VARIANT_BOOL sent = 0;
  EXPECT_EQ(aangifte->BerichtIsVerzonden(first, &sent), S_OK);
  EXPECT_EQ(sent, VARIANT_TRUE);
  // second + 100 is an id that no read has built.
  EXPECT_EQ(aangifte->BerichtIsVerzonden(second + 100, &sent), S_OK);
  EXPECT_EQ(sent, VARIANT_FALSE);

  // ClearPeriode removes the unsent returns below the id given, not the sent one.
  Call(aangifte.Get(), "ClearPeriode", {Variant(second + 1), Variant("123456789L01")});
  // After ClearPeriode with second + 1 and the return's LhNr, the second id reads as not sent,
  // while the first still reads as sent.
  EXPECT_EQ(Call(aangifte.Get(), "BerichtIsVerzonden", {Variant(second)}).ToBool(), false);
  EXPECT_EQ(Call(aangifte.Get(), "BerichtIsVerzonden", {Variant(first)}).ToBool(), true);

  // ClearDB empties the store; the return keeps the id it had.
  ASSERT_EQ(aangifte->ClearDB(), S_OK);
  // ClearDB clears what BerichtIsVerzonden reports for both ids, but the return keeps BerichtID
  // second. No box may have been shown at any point.
  int32_t after = 0;
  EXPECT_EQ(aangifte->get_BerichtID(&after), S_OK);
  EXPECT_EQ(after, second);
  EXPECT_EQ(aangifte->BerichtIsVerzonden(second, &sent), S_OK);
  EXPECT_EQ(sent, VARIANT_FALSE);
  EXPECT_EQ(aangifte->BerichtIsVerzonden(first, &sent), S_OK);
  EXPECT_EQ(sent, VARIANT_FALSE);
  EXPECT_TRUE(boxes_.messages().empty()) << ReportsShown();
}

TEST_F(return_data_automation, AFailedBuildIsReportedAndTheReadGivesAnEmptyText) {
  ComPtr<IRovenaXtd> aangifte = NewReturn();
  FillMonth(aangifte.Get());
  EXPECT_FALSE(GetText(aangifte.Get(), &IRovenaXtd::get_Xml).empty()) << ReportsShown();
  // The id of the build that succeeded; a failed build must leave it unchanged.
  const int32_t built = Get(aangifte.Get(), "BerichtID").ToInt();

  // A collective record of an earlier period that was never sent cannot be corrected.
  Put(aangifte.Get(), "PeriodeID", Variant(int32_t{2}));
  const Variant collectief = Call(aangifte.Get(), "AddCollectief");
  Put(collectief.ToDispatch(), "PeriodeID", Variant(int32_t{2}));
  Bstr xml;
  // The failed build still returns S_OK, with an empty text both through the interface and late
  // bound.
  EXPECT_EQ(aangifte->get_Xml(xml.Put()), S_OK);
  EXPECT_EQ(Read(xml.Get()), u"");
  EXPECT_EQ(Get(aangifte.Get(), "Xml").ToText(), "");  // late bound too: success, empty
  EXPECT_EQ(Get(aangifte.Get(), "BerichtID").ToInt(), built);

  // Two boxes are expected. The first is captioned "rovena" and names a crash report file, whose
  // text must hold the message that period 1's collective records were not found.
  ASSERT_EQ(boxes_.messages().size(), 2u);
  EXPECT_EQ(boxes_.messages()[0].caption, "rovena");
  const std::string prefix = "Er is een foutrapport gemaakt: ";
  ASSERT_EQ(boxes_.messages()[0].text.rfind(prefix, 0), 0u) << boxes_.messages()[0].text;
  std::ifstream report(boxes_.messages()[0].text.substr(prefix.size()));
  std::stringstream content;
  content << report.rdbuf();
  EXPECT_NE(content.str().find("MaakOfZoekTijdvakCorrectie: Collectieven van periode 1 niet gevonden."),
            std::string::npos)
      << content.str();
}

}  // namespace
}  // namespace tavinor::return_data
