// The sample automation server: two classes, a child object, a failing
// member. Proves the whole path from registration to release.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/server/type_library.h"
#include "platform/automation/text.h"
#include "platform/automation/variant.h"
#include "tests/platform/automation/sample_server/sample_interfaces.h"

namespace sample {
namespace {

using namespace tavinor::automation;

// The "engine": plain records with shared ownership, so that a child object
// never points at freed memory.
struct EntryRecord {
  std::string text;
  tavinor::Currency amount;
};

// The rate is held as a fraction. Entries are shared_ptrs, so an Entry object handed out keeps its
// record after Clear or after the ledger is released.
struct LedgerRecord {
  std::string name;
  int32_t period = 0;
  double rate = 0;  // fraction
  bool closed = false;
  DATE start_date = 0;
  tavinor::Currency balance;
  std::vector<std::shared_ptr<EntryRecord>> entries;
};

// The default constructor gives an Entry created on its own by class a record of its own. The
// other constructor shares a ledger's record, so changes made through either side show in both.
class Entry final : public ServerObject<Entry, IEntry> {
 public:
  static constexpr const char* kProgId = "AutomationSample.Entry";
  Entry() : record_(std::make_shared<EntryRecord>()) {}
  explicit Entry(std::shared_ptr<EntryRecord> record) : record_(std::move(record)) {}

  // AllocBstr and ToUtf8 can throw, so these two bodies run inside Guard.
  HRESULT get_Text(BSTR* value) override { return Guard([&] { *value = AllocBstr(record_->text); }); }
  HRESULT put_Text(BSTR value) override { return Guard([&] { record_->text = ToUtf8(value); }); }
  HRESULT get_Amount(CY* value) override {
    *value = ToCy(record_->amount);
    return S_OK;
  }
  HRESULT put_Amount(CY value) override {
    record_->amount = FromCy(value);
    return S_OK;
  }

 private:
  std::shared_ptr<EntryRecord> record_;
};

// One object serves both ILedger and ITotals, which share data_.
class Ledger final : public ServerObject<Ledger, ILedger, ITotals> {
 public:
  static constexpr const char* kProgId = "AutomationSample.Ledger";

  HRESULT get_Name(BSTR* value) override { return Guard([&] { *value = AllocBstr(data_->name); }); }
  HRESULT put_Name(BSTR value) override { return Guard([&] { data_->name = ToUtf8(value); }); }
  HRESULT get_Period(int32_t* value) override {
    *value = data_->period;
    return S_OK;
  }
  HRESULT put_Period(int32_t value) override {
    data_->period = value;
    return S_OK;
  }
  // The value is stored as a fraction and read as a percent: a stored 0.42 reads as 42.
  HRESULT get_Rate(double* value) override {
    *value = data_->rate * 100;
    return S_OK;
  }
  HRESULT put_Rate(double value) override {
    // The percent is stored as a fraction: 42 is stored as 0.42.
    data_->rate = value / 100;
    return S_OK;
  }
  HRESULT get_Closed(VARIANT_BOOL* value) override {
    *value = data_->closed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_Closed(VARIANT_BOOL value) override {
    // Any nonzero value counts as true, so 2 reads back as VARIANT_TRUE.
    data_->closed = value != 0;
    return S_OK;
  }
  HRESULT get_StartDate(DATE* value) override {
    *value = data_->start_date;
    return S_OK;
  }
  HRESULT put_StartDate(DATE value) override {
    data_->start_date = value;
    return S_OK;
  }
  HRESULT get_Balance(CY* value) override {
    *value = ToCy(data_->balance);
    return S_OK;
  }
  HRESULT put_Balance(CY value) override {
    data_->balance = FromCy(value);
    return S_OK;
  }
  // The record joins the ledger before the Entry object is made. Detach hands the caller the new
  // object's reference.
  HRESULT AddEntry(BSTR text, CY amount, IEntry** entry) override {
    return Guard([&] {
      auto record = std::make_shared<EntryRecord>(EntryRecord{ToUtf8(text), FromCy(amount)});
      data_->entries.push_back(record);
      *entry = New<sample::Entry>(record).Detach();
    });
  }
  // Record throws out_of_range for an index outside 0 .. count - 1, and Guard turns that into a
  // failing status without writing *entry.
  HRESULT Entry(int32_t index, IEntry** entry) override {
    return Guard([&] { *entry = New<sample::Entry>(Record(index)).Detach(); });
  }
  HRESULT get_EntryText(int32_t index, BSTR* value) override {
    return Guard([&] { *value = AllocBstr(Record(index)->text); });
  }
  // When no entry has the text, nothing is written to *entry, so it keeps whatever the caller
  // passed in.
  HRESULT Find(BSTR text, IEntry** entry) override {
    return Guard([&] {
      const std::string wanted = ToUtf8(text);
      for (const auto& record : data_->entries) {
        if (record->text == wanted) {
          *entry = New<sample::Entry>(record).Detach();
          return;
        }
      }
    });
  }
  // Always throws. Guard makes the message the description and kProgId the source.
  HRESULT Fail(BSTR message) override {
    return Guard([&] { throw std::runtime_error(ToUtf8(message)); });
  }
  HRESULT get_Version(int32_t* value) override {
    *value = 201201;
    return S_OK;
  }
  HRESULT Clear() override {
    // Only the ledger's references go; Entry objects made earlier still hold their records.
    data_->entries.clear();
    return S_OK;
  }

  // ITotals
  HRESULT get_Count(int32_t* value) override {
    *value = static_cast<int32_t>(data_->entries.size());
    return S_OK;
  }
  HRESULT get_Total(CY* value) override {
    // The amounts are summed in Currency and converted to CY only once, at the end.
    tavinor::Currency total;
    for (const auto& record : data_->entries) total += record->amount;
    *value = ToCy(total);
    return S_OK;
  }

 private:
  // A negative index is caught by the first test, before the cast to size_t. For example, index 3
  // on an empty ledger gives "Entry index 3 out of range (count 0)". The reference returned points
  // into entries, and the Entry constructor takes its own copy.
  const std::shared_ptr<EntryRecord>& Record(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= data_->entries.size()) {
      throw std::out_of_range("Entry index " + std::to_string(index) + " out of range (count " +
                              std::to_string(data_->entries.size()) + ")");
    }
    return data_->entries[static_cast<size_t>(index)];
  }

  std::shared_ptr<LedgerRecord> data_ = std::make_shared<LedgerRecord>();
};

// The library is built on the first call and reused after that; it holds two creatable classes.
const TypeLibrary& SampleLibrary() {
  static const TypeLibrary library("AutomationSample", kLibraryId, "Automation Sample Library",
                                   {Class<Ledger>(kLedgerClassId, "Ledger", "Ledger Object"),
                                    Class<sample::Entry>(kEntryClassId, "Entry", "Entry Object")});
  return library;
}

}  // namespace
}  // namespace sample

using namespace tavinor::automation;

// The rows follow function-table order, and the dispids need not: Find is 13 but comes before Fail
// at 11, and Version at 7 comes after both. Six properties make two functions each, so the 13 rows
// give 19 functions.
const InterfaceDescription& ILedger::members() {
  static const InterfaceDescription description(
      "ILedger", ILedger::iid, "Dispatch interface for Ledger Object",
      {
          Property("Name", 1, &ILedger::get_Name, &ILedger::put_Name),
          Property("Period", 2, &ILedger::get_Period, &ILedger::put_Period),
          Property("Rate", 3, &ILedger::get_Rate, &ILedger::put_Rate),
          Property("Closed", 4, &ILedger::get_Closed, &ILedger::put_Closed),
          Property("StartDate", 5, &ILedger::get_StartDate, &ILedger::put_StartDate).Date(),
          Property("Balance", 6, &ILedger::get_Balance, &ILedger::put_Balance),
          Method("AddEntry", 8, &ILedger::AddEntry).Parameters({"Text", "Amount"}),
          Method("Entry", 9, &ILedger::Entry).Parameters({"Index"}),
          PropertyGet("EntryText", 10, &ILedger::get_EntryText).Parameters({"Index"}),
          Method("Find", 13, &ILedger::Find).Parameters({"Text"}),
          Method("Fail", 11, &ILedger::Fail).Parameters({"Message"}),
          PropertyGet("Version", 7, &ILedger::get_Version),
          Method("Clear", 12, &ILedger::Clear),
      });
  return description;
}

// Two read-only rows, with dispids 1 and 2, in function order.
const InterfaceDescription& ITotals::members() {
  static const InterfaceDescription description(
      "ITotals", ITotals::iid, "Totals of a ledger",
      {
          PropertyGet("Count", 1, &ITotals::get_Count),
          PropertyGet("Total", 2, &ITotals::get_Total),
      });
  return description;
}

// Two properties give four functions: get and put for Text, then get and put for Amount.
const InterfaceDescription& IEntry::members() {
  static const InterfaceDescription description(
      "IEntry", IEntry::iid, "Dispatch interface for Entry Object",
      {
          Property("Text", 1, &IEntry::get_Text, &IEntry::put_Text),
          Property("Amount", 2, &IEntry::get_Amount, &IEntry::put_Amount),
      });
  return description;
}

AUTOMATION_SERVER_ENTRIES(sample::SampleLibrary())
