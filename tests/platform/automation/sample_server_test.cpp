// The whole path over the sample server library: registration, creation by
// program id and class id, early binding through the virtual table, late
// binding through Invoke, error information, and release down to an
// unloadable library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/automation/client.h"
#include "platform/automation/registry.h"
#include "platform/automation/text.h"
#include "platform/values/automation_date.h"
#include "tests/platform/automation/sample_server/sample_interfaces.h"

namespace tavinor::automation {
namespace {

namespace fs = std::filesystem;

// The path of the built sample server library comes from the build.
const char* const kServer = SAMPLE_SERVER_PATH;

// Each test points AUTOMATION_REGISTRY at a fresh file in its own folder and registers the server
// there. The second argument false registers; true unregisters.
class automation_sample_server : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/automation-server-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    registry_ = folder_ / "registry.ini";
    ::setenv("AUTOMATION_REGISTRY", registry_.c_str(), 1);
    ASSERT_EQ(RegisterServerLibrary(kServer, false), S_OK) << Describe();
  }
  void TearDown() override {
    ::unsetenv("AUTOMATION_REGISTRY");
    fs::remove_all(folder_);
  }
  // Describe takes the thread's error information, so each call consumes it.
  static std::string Describe() {
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    return info ? info->description : "(no error information)";
  }
  static bool Loaded() {
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already loaded; dlclose
    // drops the reference this probe added.
    void* handle = ::dlopen(fs::canonical(kServer).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }

  fs::path folder_;
  fs::path registry_;
};

TEST_F(automation_sample_server, RegistrationWritesClassesAndTypeLibrary) {
  const Registry registry = Registry::Load(registry_);
  ASSERT_EQ(registry.classes().size(), 2u);
  const ClassRegistration* ledger = registry.FindProgId("AutomationSample.Ledger");
  ASSERT_NE(ledger, nullptr);
  // The class id written to the registry is the one in sample_interfaces.h.
  EXPECT_TRUE(ledger->class_id == sample::kLedgerClassId);
  EXPECT_EQ(ledger->prog_id, "AutomationSample.Ledger.1");
  // The library path is written in canonical form.
  EXPECT_EQ(ledger->library, fs::canonical(kServer).string());
  EXPECT_EQ(ledger->threading_model, "Apartment");
  ASSERT_EQ(registry.type_libraries().size(), 1u);
  EXPECT_EQ(registry.type_libraries()[0].help, "Automation Sample Library");
  ASSERT_EQ(registry.interfaces().size(), 3u);
  EXPECT_EQ(registry.interfaces()[0].name, "ILedger");
  // ILedger has 19 functions: 13 rows, six of which are properties that count twice.
  EXPECT_EQ(registry.interfaces()[0].function_count, 19u);

  // Unregistering removes both classes, so creation by program id fails afterwards.
  ASSERT_EQ(RegisterServerLibrary(kServer, true), S_OK);
  EXPECT_TRUE(Registry::Load(registry_).classes().empty());
  ComPtr<IDispatch> none;
  EXPECT_EQ(CreateObject("AutomationSample.Ledger", IDispatch::iid, none.PutVoid()), CO_E_CLASSSTRING);
  EXPECT_NE(Describe().find("Unknown program id 'AutomationSample.Ledger'"), std::string::npos);
}

TEST_F(automation_sample_server, EarlyBindingThroughTheVirtualTable) {
  ComPtr<ILedger> ledger = Create<ILedger>("AutomationSample.Ledger");
  ASSERT_TRUE(ledger);
  ASSERT_EQ(ledger->put_Period(7), S_OK);
  int32_t period = 0;
  ASSERT_EQ(ledger->get_Period(&period), S_OK);
  EXPECT_EQ(period, 7);

  ComPtr<IEntry> rent;
  // CY counts units of 1/10000, so 9500000 is an amount of 950.
  ASSERT_EQ(ledger->AddEntry(Bstr("Rent").Get(), CY{9500000}, rent.Put()), S_OK);
  ComPtr<ITotals> totals = ledger.As<ITotals>();
  ASSERT_TRUE(totals);
  int32_t count = 0;
  CY total{};
  ASSERT_EQ(totals->get_Count(&count), S_OK);
  ASSERT_EQ(totals->get_Total(&total), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(total.int64, 9500000);
  // Identity: IUnknown of either interface is the same object.
  EXPECT_EQ(ledger.As<IUnknown>().Get(), totals.As<IUnknown>().Get());
  // The ledger does not implement IEntry, so the query yields no pointer.
  EXPECT_FALSE(ledger.As<IEntry>());

  // By class id too.
  ComPtr<IEntry> standalone = Create<IEntry>("{623D20B4-0495-43E4-94C4-87E54CBAF6B4}");
  ASSERT_TRUE(standalone);
}

TEST_F(automation_sample_server, LateBindingByNameIgnoresCaseAndCoerces) {
  // The lowercase program id still finds the class.
  ComPtr<IDispatch> ledger = Create<IDispatch>("automationsample.ledger");
  // The member name is matched ignoring case, and the text "12" is coerced to int32.
  Put(ledger.Get(), "PERIOD", Variant(std::string_view("12")));
  EXPECT_EQ(Get(ledger.Get(), "period").ToInt(), 12);
  Put(ledger.Get(), "Balance", Variant(1.5));
  // 1.5 becomes a CY of 15000, that is 1.5 * 10000.
  EXPECT_EQ(Get(ledger.Get(), "Balance").get().cyVal.int64, 15000);
  // Any nonzero value counts as true, so 2 reads back as VARIANT_TRUE.
  Put(ledger.Get(), "Closed", Variant(2));
  EXPECT_EQ(Get(ledger.Get(), "Closed").get().boolVal, VARIANT_TRUE);
  Put(ledger.Get(), "StartDate", Variant(std::string_view("2012-01-31")));
  const Variant date = Get(ledger.Get(), "StartDate");
  EXPECT_EQ(date.type(), VT_DATE);
  EXPECT_EQ(date.get().date, EncodeDate(2012, 1, 31));
  Put(ledger.Get(), "Rate", Variant(42.0));
  // 42 is stored as the fraction 0.42 and read back as 42.
  EXPECT_EQ(Get(ledger.Get(), "Rate").ToDouble(), 42.0);

  // The integer 950 is coerced to the CY of Amount, and the new entry comes back as a dispatch
  // pointer.
  const Variant entry = Call(ledger.Get(), "AddEntry", {Variant(std::string_view("Rent")), Variant(950)});
  ASSERT_EQ(entry.type(), VT_DISPATCH);
  EXPECT_EQ(Get(entry.ToDispatch(), "Text").ToText(), "Rent");
  EXPECT_EQ(Call(ledger.Get(), "EntryText", {Variant(0)}).ToText(), "Rent");
  // With no match, Find gives no object, and the result holds a null dispatch.
  EXPECT_EQ(Call(ledger.Get(), "Find", {Variant(std::string_view("none"))}).ToDispatch(), nullptr);
  EXPECT_EQ(Get(ledger.Get(), "Version").ToInt(), 201201);
}

// Invoke called directly, as any automation client would.
class automation_invoke : public automation_sample_server {
 protected:
  void SetUp() override {
    automation_sample_server::SetUp();
    ledger_ = Create<IDispatch>("AutomationSample.Ledger");
  }
  // argument_error_ is set to 99 before each call, so a test can tell whether Invoke wrote an
  // argument index. exception_ is cleared each time.
  HRESULT Invoke(DISPID id, uint16_t flags, std::vector<Variant> last_first, std::vector<DISPID> named = {},
                 VARIANT* result = nullptr) {
    std::vector<VARIANT> raw;
    for (const Variant& v : last_first) raw.push_back(v.get());
    DISPPARAMS params{raw.data(), named.data(), static_cast<uint32_t>(raw.size()),
                      static_cast<uint32_t>(named.size())};
    argument_error_ = 99;
    exception_ = EXCEPINFO{};
    return ledger_->Invoke(id, IID{}, 0, flags, &params, result, &exception_, &argument_error_);
  }
  ComPtr<IDispatch> ledger_;
  uint32_t argument_error_ = 0;
  EXCEPINFO exception_{};
};

TEST_F(automation_invoke, ArgumentsAreChecked) {
  const DISPID kPeriod = 2, kAddEntry = 8, kEntryText = 10, kVersion = 7;
  // AddEntry needs two arguments.
  EXPECT_EQ(Invoke(kAddEntry, DISPATCH_METHOD, {Variant(1)}), DISP_E_BADPARAMCOUNT);
  // Version takes none.
  EXPECT_EQ(Invoke(kVersion, DISPATCH_PROPERTYGET, {Variant(1)}), DISP_E_BADPARAMCOUNT);
  // Arguments last first: "Rent" is the Text, "x" the Amount (index 0 in rgvarg).
  EXPECT_EQ(Invoke(kAddEntry, DISPATCH_METHOD, {Variant(std::string_view("x")), Variant(std::string_view("Rent"))}),
            DISP_E_TYPEMISMATCH);
  // 0 is the rgvarg index of "x", the argument that could not become a CY.
  EXPECT_EQ(argument_error_, 0u);
  // 5e9 lies beyond the int32 range of Period.
  EXPECT_EQ(Invoke(kPeriod, DISPATCH_PROPERTYPUT, {Variant(5e9)}, {DISPID_PROPERTYPUT}), DISP_E_OVERFLOW);
  EXPECT_EQ(Invoke(4711, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // riid must be the null IID; passing IDispatch's iid is refused.
  EXPECT_EQ(ledger_->Invoke(kVersion, IDispatch::iid, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  // Version has only a get.
  EXPECT_EQ(Invoke(kVersion, DISPATCH_PROPERTYPUT, {Variant(1)}, {DISPID_PROPERTYPUT}), DISP_E_MEMBERNOTFOUND);
  // AddEntry is a method, not a property get.
  EXPECT_EQ(Invoke(kAddEntry, DISPATCH_PROPERTYGET, {Variant(1), Variant(1)}), DISP_E_MEMBERNOTFOUND);
  // The only parameter of EntryText has dispid 0, so named dispid 7 matches none.
  EXPECT_EQ(Invoke(kEntryText, DISPATCH_PROPERTYGET, {Variant(0)}, {7}), DISP_E_PARAMNOTFOUND);

  // Named arguments in any order, by the dispids GetIDsOfNames gives them.
  std::u16string names[] = {u"addentry", u"AMOUNT", u"text"};
  OLECHAR* raw_names[] = {names[0].data(), names[1].data(), names[2].data()};
  DISPID ids[3] = {};
  // The first name is the member's; the others are its parameter names, matched ignoring case,
  // whose dispids are their positions: Text 0, Amount 1.
  ASSERT_EQ(ledger_->GetIDsOfNames(IID{}, raw_names, 3, 0, ids), S_OK);
  EXPECT_EQ(ids[0], kAddEntry);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  Variant entry;
  // rgvarg[0] "12.5" is named Amount and rgvarg[1] "Rent" is named Text, so the amount is 12.5 *
  // 10000 = 125000.
  ASSERT_EQ(Invoke(kAddEntry, DISPATCH_METHOD, {Variant(std::string_view("12.5")), Variant(std::string_view("Rent"))},
                   {ids[1], ids[2]}, entry.Put()),
            S_OK);
  EXPECT_EQ(Get(entry.ToDispatch(), "Amount").get().cyVal.int64, 125000);

  std::u16string unknown = u"NoSuchMember";
  OLECHAR* unknown_name[] = {unknown.data()};
  // For an unknown name the id slot is set to DISPID_UNKNOWN.
  EXPECT_EQ(ledger_->GetIDsOfNames(IID{}, unknown_name, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(automation_invoke, FailingMemberGivesExceptionInformation) {
  const DISPID kEntry = 9, kFail = 11;
  // The result starts out holding 5, so the check below proves that the failure emptied it.
  Variant result(5);
  EXPECT_EQ(Invoke(kFail, DISPATCH_METHOD, {Variant(std::string_view("Sofinummer is ongeldig"))}, {}, result.Put()),
            DISP_E_EXCEPTION);
  // The runtime_error thrown by Fail becomes scode E_UNEXPECTED.
  EXPECT_EQ(exception_.scode, E_UNEXPECTED);
  EXPECT_EQ(ToUtf8(exception_.bstrDescription), "Sofinummer is ongeldig");
  EXPECT_EQ(ToUtf8(exception_.bstrSource), "AutomationSample.Ledger");
  SysFreeString(exception_.bstrDescription);
  SysFreeString(exception_.bstrSource);
  EXPECT_EQ(result.type(), VT_EMPTY);  // nothing comes back from a failed member

  // The ledger is empty, so any index fails with its count in the message.
  EXPECT_EQ(Invoke(kEntry, DISPATCH_METHOD, {Variant(3)}), DISP_E_EXCEPTION);
  EXPECT_EQ(ToUtf8(exception_.bstrDescription), "Entry index 3 out of range (count 0)");
  SysFreeString(exception_.bstrDescription);
  SysFreeString(exception_.bstrSource);

  // Through the virtual table: the status, and the error information on the thread.
  ComPtr<ILedger> ledger = ledger_.As<ILedger>();
  ComPtr<IEntry> entry;
  // The failing call leaves the out pointer null and puts the error information on the thread.
  EXPECT_EQ(ledger->Entry(0, entry.Put()), E_UNEXPECTED);
  EXPECT_FALSE(entry);
  const std::optional<ErrorInfo> info = TakeErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, "Entry index 0 out of range (count 0)");
  EXPECT_EQ(info->source, "AutomationSample.Ledger");
  EXPECT_FALSE(TakeErrorInfo().has_value());  // taking clears it

  // The throwing client helpers carry the same.
  try {
    // Call throws Error carrying the failed Invoke's status, the description as what() and the
    // source.
    Call(ledger_.Get(), "Fail", {Variant(std::string_view("Boom"))});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.status(), DISP_E_EXCEPTION);
    EXPECT_STREQ(e.what(), "Boom");
    EXPECT_EQ(e.source(), "AutomationSample.Ledger");
  }
}

TEST_F(automation_sample_server, CreationErrorsSayWhatIsWrong) {
  // A class whose library is gone, and one whose library is no server.
  Registry registry = Registry::Load(registry_);
  ClassRegistration gone;
  ASSERT_TRUE(ParseGuid("{3A5F80D2-6B63-4745-B614-1E50975A1725}", gone.class_id));
  gone.version_independent_prog_id = "Sample.Gone";
  gone.library = (folder_ / "libgone.so").string();
  registry.Put(gone);
  ClassRegistration plain = gone;
  // The copy takes a class id of its own by changing Data1.
  plain.class_id.Data1 += 1;
  plain.version_independent_prog_id = "Sample.NotAServer";
  // A real library that loads but does not export the server entries.
  plain.library = fs::canonical(AUTOMATION_LIBRARY_PATH).string();
  registry.Put(plain);
  registry.Save(registry_);

  struct Case {
    const char* name;
    HRESULT status;
    const char* message;
  } cases[] = {
      {"Sample.Unknown", CO_E_CLASSSTRING, "Unknown program id 'Sample.Unknown'"},
      {"{00000000-0000-0000-0000-00000000000X}", CO_E_CLASSSTRING, "is not a valid class id"},
      {"{00000000-0000-0000-0000-000000000001}", REGDB_E_CLASSNOTREG, "is not registered"},
      {"Sample.Gone", CO_E_DLLNOTFOUND, "libgone.so cannot be loaded"},
      {"Sample.NotAServer", CO_E_ERRORINDLL, "is not an automation server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IDispatch> object;
    // Each case covers one step of the path: an unknown program id, a malformed class id, a
    // well-formed but unregistered one, a library file that does not exist, and a library that is
    // not a server.
    EXPECT_EQ(CreateObject(c.name, IDispatch::iid, object.PutVoid()), c.status);
    EXPECT_FALSE(object);
    EXPECT_NE(Describe().find(c.message), std::string::npos);
  }

  // A damaged registry file: a clear error, no crash.
  std::ofstream(registry_, std::ios::trunc) << "[Class {broken\n";
  ComPtr<IDispatch> object;
  // A damaged file gives REGDB_E_CLASSNOTREG, and the description names the line.
  EXPECT_EQ(CreateObject("AutomationSample.Ledger", IDispatch::iid, object.PutVoid()), REGDB_E_CLASSNOTREG);
  EXPECT_NE(Describe().find("is damaged at line 1"), std::string::npos);
  // Registration refuses to overwrite it.
  EXPECT_EQ(RegisterServerLibrary(kServer, false), SELFREG_E_CLASS);
  EXPECT_NE(Describe().find("is damaged"), std::string::npos);
}

TEST_F(automation_sample_server, EverythingReleasedUnloadsTheLibrary) {
  {
    ComPtr<ILedger> ledger = Create<ILedger>("AutomationSample.Ledger");
    ComPtr<IEntry> entry;
    ASSERT_EQ(ledger->AddEntry(Bstr("Rent").Get(), CY{1}, entry.Put()), S_OK);
    ComPtr<ITotals> totals = ledger.As<ITotals>();
    ComPtr<IDispatch> late = Create<IDispatch>("AutomationSample.Ledger");
    Variant child = Call(late.Get(), "AddEntry", {Variant(std::string_view("x")), Variant(1)});
    ITypeInfo* info = nullptr;
    // GetTypeInfo hands back a raw pointer, which is released by hand further down.
    ASSERT_EQ(late->GetTypeInfo(0, 0, &info), S_OK);
    MemberKinds kinds{};
    // Dispid 10 is EntryText: a get with one parameter.
    EXPECT_EQ(info->DescribeMember(10, &kinds), S_OK);
    EXPECT_EQ(kinds.kinds, DISPATCH_PROPERTYGET);
    EXPECT_EQ(kinds.parameter_count, 1u);
    EXPECT_EQ(info->DescribeMember(4711, &kinds), DISP_E_MEMBERNOTFOUND);

    // Objects are still alive, so no library may be freed.
    EXPECT_EQ(FreeUnusedLibraries(), 0u);  // objects alive: the library stays
    info->Release();
    // The entry keeps its record after the ledger is gone.
    ledger.Reset();
    totals.Reset();
    BSTR text = nullptr;
    ASSERT_EQ(entry->get_Text(&text), S_OK);
    EXPECT_EQ(ToUtf8(text), "Rent");
    SysFreeString(text);
    // Detach hands over the reference, so this Release is the last one and returns 0.
    EXPECT_EQ(entry.Detach()->Release(), 0u);  // the count reaches zero
    EXPECT_TRUE(Loaded());
  }
  // Leaving the scope releases late and child, so no object of the library remains and exactly one
  // library is freed.
  EXPECT_EQ(FreeUnusedLibraries(), 1u);
  EXPECT_FALSE(Loaded());
  // And it comes back on the next creation.
  EXPECT_TRUE(Create<IDispatch>("AutomationSample.Entry"));
}

}  // namespace
}  // namespace tavinor::automation
