// Member tables built in the test itself: the function-order check and the
// tables that cannot be right.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/automation/error_info.h"
#include "platform/automation/server/type_library.h"
#include "platform/automation/text.h"
#include "platform/automation/variant.h"
#include "platform/ui/message_service.h"

namespace tavinor::automation {
namespace {

// The declaration order of these virtual functions is the function table that the member rows are
// checked against: get_Size is function 0, put_Size 1, get_Since 2, put_Since 3, Grow 4 and
// get_Label 5.
struct IThing : IDispatch {
  AUTOMATION_INTERFACE("{0B5C2F8E-1D4A-4E7B-9C3D-5A6B7C8D9E01}")
  virtual HRESULT get_Size(int32_t* value) = 0;
  virtual HRESULT put_Size(int32_t value) = 0;
  virtual HRESULT get_Since(DATE* value) = 0;
  virtual HRESULT put_Since(DATE value) = 0;
  virtual HRESULT Grow(int32_t by, double factor, int32_t* result) = 0;
  virtual HRESULT get_Label(BSTR* value) = 0;
};

// The iid is written out instead of coming from the macro. The interface exists so that one of its
// member pointers can be put into an IThing table, which must then be refused.
struct IOther : IDispatch {
  static constexpr GUID iid = GuidLiteral("{0B5C2F8E-1D4A-4E7B-9C3D-5A6B7C8D9E02}");
  virtual HRESULT get_Name(BSTR* value) = 0;
};

// An object in the test itself: one member forgets its guard, one row is a
// handler of its own.
class Thing final : public ServerObject<Thing, IThing> {
 public:
  static constexpr const char* kProgId = "Test.Thing";
  HRESULT get_Size(int32_t* value) override {
    *value = size_;
    return S_OK;
  }
  HRESULT put_Size(int32_t value) override {
    if (value < 0) throw std::invalid_argument("negative size");  // no Guard: Invoke still stops it
    size_ = value;
    return S_OK;
  }
  HRESULT get_Since(DATE* value) override {
    *value = since_;
    return S_OK;
  }
  HRESULT put_Since(DATE value) override {
    since_ = value;
    return S_OK;
  }
  // Guard turns the thrown Error into its status, E_INVALIDARG, and the direct call in the first
  // test shows that the description is left as thread error information. With size 4, By 2 and
  // Factor 1.5 the result is (4 + 2) * 1.5 = 9; the cast truncates toward zero.
  HRESULT Grow(int32_t by, double factor, int32_t* result) override {
    return Guard([&] {
      if (factor <= 0) throw Error(E_INVALIDARG, "factor must be positive");
      size_ = static_cast<int32_t>((size_ + by) * factor);
      *result = size_;
    });
  }
  // For size 0 nothing is written to value. For sizes above 100 the string is allocated and
  // written, and E_FAIL is still returned.
  HRESULT get_Label(BSTR* value) override {
    if (size_ == 0) throw std::runtime_error("no size yet");  // no Guard either
    *value = AllocBstr(std::to_string(size_));
    return size_ > 100 ? E_FAIL : S_OK;  // a failure that leaves a value behind
  }

 private:
  int32_t size_ = 0;
  DATE since_ = 0;
};

// Each Property row yields a get member and a put member. The Handler row "Twice" is dispid 9, is
// declared as a method that takes one VT_I4 and returns a VT_I4, and runs its lambda instead of a
// function of the table.
const InterfaceDescription& IThing::members() {
  static const InterfaceDescription d(
      "IThing", IThing::iid, "A thing",
      {Property("Size", 1, &IThing::get_Size, &IThing::put_Size),
       Property("Since", 2, &IThing::get_Since, &IThing::put_Since).Date(),
       Method("Grow", 3, &IThing::Grow).Parameters({"By", "Factor"}),
       PropertyGet("Label", 4, &IThing::get_Label),
       Handler<IThing>("Twice", 9, MemberKind::Method, {VT_I4}, VT_I4, [](IThing& self, VARIANT* args, VARIANT* result) {
         // The lambda reaches the object only through the interface. With size 9 and argument 1 it
         // gives 2 * 9 + 1 = 19.
         int32_t size = 0;
         self.get_Size(&size);
         result->vt = VT_I4;
         result->lVal = 2 * size + args[0].lVal;
         return S_OK;
       })});
  return d;
}

// The caller gives the arguments last first, which is the order rgvarg holds them in. The expected
// status is checked here, so a mismatch fails the test but the result is still returned.
Variant InvokeOn(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> last_first, HRESULT expected,
                 EXCEPINFO* exception = nullptr) {
  std::vector<VARIANT> raw;
  for (const Variant& v : last_first) raw.push_back(v.get());
  DISPID put = DISPID_PROPERTYPUT;
  // Only flags equal to exactly DISPATCH_PROPERTYPUT name their single argument
  // DISPID_PROPERTYPUT. Any combined flags send no named argument.
  const bool is_put = flags == DISPATCH_PROPERTYPUT;
  DISPPARAMS params{raw.data(), is_put ? &put : nullptr, static_cast<uint32_t>(raw.size()), is_put ? 1u : 0u};
  Variant result;
  EXPECT_EQ(object->Invoke(id, IID{}, 0, flags, &params, result.Put(), exception, nullptr), expected);
  return result;
}

TEST(automation_member_table, InvokeInProcessWithCoercionHandlersAndNoExceptionCrossing) {
  ComPtr<IThing> thing = New<Thing>();
  ComPtr<IDispatch> dispatch = thing.As<IDispatch>();
  // The text "4" reaches put_Size only through coercion to int32, which leaves the size at 4.
  InvokeOn(dispatch.Get(), 1, DISPATCH_PROPERTYPUT, {Variant(std::string_view("4"))}, S_OK);
  // Grow(By = "2", Factor = 1.5): arguments last first.
  EXPECT_EQ(InvokeOn(dispatch.Get(), 3, DISPATCH_METHOD, {Variant(1.5), Variant(std::string_view("2"))}, S_OK).ToInt(), 9);
  // The size is 9 after Grow, so Twice with argument 1 gives 19.
  EXPECT_EQ(InvokeOn(dispatch.Get(), 9, DISPATCH_METHOD, {Variant(1)}, S_OK).ToInt(), 19);
  // The Since row is marked Date, so the text is coerced to a date and the get that follows
  // returns VT_DATE.
  InvokeOn(dispatch.Get(), 2, DISPATCH_PROPERTYPUT, {Variant(std::string_view("2012-01-31"))}, S_OK);
  EXPECT_EQ(InvokeOn(dispatch.Get(), 2, DISPATCH_PROPERTYGET, {}, S_OK).type(), VT_DATE);

  EXCEPINFO exception{};
  // put_Size has no Guard, yet the std::invalid_argument still comes back as DISP_E_EXCEPTION with
  // scode E_UNEXPECTED and the exception text. The throw comes before the assignment, so the size
  // stays 9.
  InvokeOn(dispatch.Get(), 1, DISPATCH_PROPERTYPUT, {Variant(-1)}, DISP_E_EXCEPTION, &exception);
  EXPECT_EQ(exception.scode, E_UNEXPECTED);
  EXPECT_EQ(ToUtf8(exception.bstrDescription), "negative size");
  // The EXCEPINFO strings belong to the caller, so both are freed here before the struct is used
  // again.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  // Taken last first, By is 1 and Factor is 0.0, so Grow throws its own Error. The source comes
  // from kProgId.
  InvokeOn(dispatch.Get(), 3, DISPATCH_METHOD, {Variant(0.0), Variant(1)}, DISP_E_EXCEPTION, &exception);
  EXPECT_EQ(exception.scode, E_INVALIDARG);
  EXPECT_EQ(ToUtf8(exception.bstrDescription), "factor must be positive");
  EXPECT_EQ(ToUtf8(exception.bstrSource), "Test.Thing");
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);

  // Through the virtual table the guarded member returns its status.
  int32_t result = 0;
  // A factor of -1 fails the check before size_ changes.
  EXPECT_EQ(thing->Grow(1, -1, &result), E_INVALIDARG);
  EXPECT_EQ(TakeErrorInfo()->description, "factor must be positive");
  // An empty text means each row of the table sits at its function's index; the Handler row does
  // not spoil this.
  EXPECT_EQ(IThing::members().CheckFunctionOrder(), "");
}

// Gets without arguments take a shorter path: results, failures and error
// information stay those of any Invoke.
TEST(automation_member_table, GetsWithoutArgumentsFailLikeAnyInvoke) {
  ComPtr<IThing> thing = New<Thing>();
  ComPtr<IDispatch> dispatch = thing.As<IDispatch>();
  // An unrelated error is set first, so the checks prove that the failure does not report it: the
  // source must come back empty, and the result must stay VT_EMPTY even when the member has
  // written a value.
  const auto failure = [&](HRESULT scode, const std::string& description) {
    SetErrorInfo("an earlier error", "Elsewhere");
    EXCEPINFO exception{};
    EXPECT_EQ(InvokeOn(dispatch.Get(), 4, DISPATCH_PROPERTYGET, {}, DISP_E_EXCEPTION, &exception).type(), VT_EMPTY);
    EXPECT_EQ(exception.scode, scode);
    EXPECT_EQ(ToUtf8(exception.bstrDescription), description);
    EXPECT_EQ(ToUtf8(exception.bstrSource), "");
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
  };
  // At size 0 get_Label throws before it writes anything.
  failure(E_UNEXPECTED, "no size yet");
  InvokeOn(dispatch.Get(), 1, DISPATCH_PROPERTYPUT, {Variant(200)}, S_OK);
  // At size 200 get_Label writes "200" but returns E_FAIL. Invoke reports the status with its
  // standard text and does not hand the value on.
  failure(E_FAIL, DescribeStatus(E_FAIL));
  InvokeOn(dispatch.Get(), 1, DISPATCH_PROPERTYPUT, {Variant(7)}, S_OK);
  EXPECT_EQ(InvokeOn(dispatch.Get(), 4, DISPATCH_PROPERTYGET, {}, S_OK).ToText(), "7");
  // The combined flags reach the get row, but METHOD alone does not.
  EXPECT_EQ(InvokeOn(dispatch.Get(), 4, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, S_OK).ToText(), "7");
  InvokeOn(dispatch.Get(), 4, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND);
  // A get row without parameters refuses a single argument.
  InvokeOn(dispatch.Get(), 4, DISPATCH_PROPERTYGET, {Variant(1)}, DISP_E_BADPARAMCOUNT);
  // A result that still holds a value has it replaced.
  VARIANT result{};
  result.vt = VT_BSTR;
  result.bstrVal = AllocBstr(std::string_view("old"));
  DISPPARAMS none{};
  // The result already holds the BSTR "old" and comes back holding "7". Adopt gives the returned
  // VARIANT an owner.
  EXPECT_EQ(dispatch->Invoke(4, IID{}, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(Variant::Adopt(result).ToText(), "7");
}

// The member types come from the function signatures. The three rows yield five members, because
// each Property makes a get and a put; Grow is member 4 and function 4.
TEST(automation_member_table, TypesComeFromTheFunctions) {
  const InterfaceDescription d("IThing", IThing::iid, "",
                               {Property("Size", 1, &IThing::get_Size, &IThing::put_Size),
                                Property("Since", 2, &IThing::get_Since, &IThing::put_Since).Date(),
                                Method("Grow", 3, &IThing::Grow).Parameters({"By", "Factor"})});
  ASSERT_EQ(d.members().size(), 5u);
  EXPECT_EQ(d.function_count(), 5u);
  EXPECT_EQ(d.CheckFunctionOrder(), "");
  const Member& get_since = d.members()[2];
  EXPECT_EQ(get_since.kind, MemberKind::Get);
  EXPECT_EQ(get_since.result, VT_DATE);
  EXPECT_EQ(d.members()[3].parameters, std::vector<VARTYPE>{VT_DATE});
  const Member& grow = d.members()[4];
  EXPECT_EQ(grow.parameters, (std::vector<VARTYPE>{VT_I4, VT_R8}));
  EXPECT_EQ(grow.result, VT_I4);
  EXPECT_EQ(grow.function_index, 4);
  MemberKinds kinds{};
  // Describe on a property's dispid merges its get and its put into one mask of kinds.
  ASSERT_EQ(d.Describe(1, &kinds), S_OK);
  EXPECT_EQ(kinds.kinds, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT);
  ASSERT_EQ(d.Describe(3, &kinds), S_OK);
  EXPECT_EQ(kinds.kinds, DISPATCH_METHOD);
  EXPECT_EQ(kinds.parameter_count, 2u);
}

TEST(automation_member_table, RowsOutOfFunctionOrderAreReported) {
  const InterfaceDescription swapped("IThing", IThing::iid, "",
                                     {Property("Since", 2, &IThing::get_Since, &IThing::put_Since).Date(),
                                      Property("Size", 1, &IThing::get_Size, &IThing::put_Size)});
  // get_Since is function 2 of IThing, but here it fills row 0.
  EXPECT_EQ(swapped.CheckFunctionOrder(), "interface IThing: row 0 (Since) is function 2 of the table");
  const InterfaceDescription gap("IThing", IThing::iid, "",
                                 {PropertyGet("Size", 1, &IThing::get_Size), Method("Grow", 3, &IThing::Grow)});
  // The put of Size is missing, so Grow, which is function 4, stands as the member at index 1, and
  // that is where the report points.
  EXPECT_NE(gap.CheckFunctionOrder().find("row 1 (Grow)"), std::string::npos);
}

// Each of these is refused with std::logic_error: a member pointer of IOther, a dispid used twice,
// two names that differ only in case, Date on an int32 getter, and one parameter name for Grow's
// two parameters.
TEST(automation_member_table, TablesThatCannotBeRightAreRefused) {
  EXPECT_THROW(InterfaceDescription("IThing", IThing::iid, "", {PropertyGet("Name", 1, &IOther::get_Name)}),
               std::logic_error);
  EXPECT_THROW(InterfaceDescription("IThing", IThing::iid, "",
                                    {PropertyGet("Size", 1, &IThing::get_Size), PropertyGet("Since", 1, &IThing::get_Since)}),
               std::logic_error);
  EXPECT_THROW(InterfaceDescription("IThing", IThing::iid, "",
                                    {PropertyGet("Size", 1, &IThing::get_Size), PropertyGet("size", 2, &IThing::get_Since)}),
               std::logic_error);
  EXPECT_THROW(PropertyGet("Size", 1, &IThing::get_Size).Date(), std::logic_error);
  EXPECT_THROW(Method("Grow", 3, &IThing::Grow).Parameters({"By"}), std::logic_error);
}

// A class factory used in-process, with a maker that fails as a store that
// cannot be opened would.
TEST(automation_class_factory, FailedCreationIsShownWhenAskedAndReachesTheClient) {
  // With show off nothing is shown. With show on the message is shown with a period added, but no
  // second period is added when it already ends in one.
  struct Case {
    bool show;
    const char* message;
    std::vector<std::string> shown;
  } cases[] = {
      {false, "The store cannot be opened", {}},
      {true, "The store cannot be opened", {"The store cannot be opened."}},
      {true, "Already complete.", {"Already complete."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ClassEntry entry;
    entry.class_id = GuidLiteral("{0B5C2F8E-1D4A-4E7B-9C3D-5A6B7C8D9E03}");
    entry.name = "Failing";
    entry.show_creation_errors = c.show;
    const std::string message = c.message;
    // The maker always fails. Guard with an explicit source turns the runtime_error into
    // E_UNEXPECTED and records "Sample.Failing" as the source. It captures message by reference,
    // and message lives through the whole iteration.
    entry.create = [&](const IID&, void**) {
      return Guard("Sample.Failing", [&] { throw std::runtime_error(message); });
    };
    const TypeLibrary library("Sample", GuidLiteral("{0B5C2F8E-1D4A-4E7B-9C3D-5A6B7C8D9E04}"), "", {entry});
    // The recorder is made before the creation, so any message shown lands in it.
    ui::RecordingHandler recorder;
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(library.GetClassObject(entry.class_id, IClassFactory::iid, factory.PutVoid()), S_OK);
    ComPtr<IDispatch> object;
    // The maker's status reaches the client unchanged, and the out pointer stays null.
    EXPECT_EQ(factory->CreateInstance(nullptr, IDispatch::iid, object.PutVoid()), E_UNEXPECTED);
    EXPECT_FALSE(object);
    EXPECT_EQ(recorder.texts(), c.shown);
    if (!c.shown.empty()) {
      EXPECT_EQ(recorder.messages()[0].caption, "DAX Error");
    }
    // The error information keeps the original text, without the added period, whether or not it
    // was shown.
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, c.message);
    EXPECT_EQ(info->source, "Sample.Failing");
    ComPtr<IClassFactory> none;
    // A class id that is not in the library, here IDispatch's iid, gets CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(library.GetClassObject(IDispatch::iid, IClassFactory::iid, none.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
  }
}

}  // namespace
}  // namespace tavinor::automation
