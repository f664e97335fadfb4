#pragma once
// Runs payslip cases through one Kalvor.Kalvor object, late bound by member
// name, as a payroll program would: inputs, components, PercentagesBerekenen,
// ExecuteLB, then every readable result.
//
// A case (JSON):
//   {"id":       any JSON value,                optional, echoed first in the result
//    "inputs":   {member: value, ...},          IKalvor properties; Einddatum and
//                                               Geboortedatum required
//    "fixed":    [{member: value, ...}, ...],   AddVasteComponent, then its properties
//    "relative": [{member: value, ..., "bases": [base, ...]}, ...]
//                                               AddRelatieveComponent, its properties and bases
//    "overrides": {member: value, ...}}         IKalvor properties set after PercentagesBerekenen
// A base: {"svw": true}, {"zvw": true}, {"nominaal": amount} or any
// IRelatiefComponent properties ({"Id": n, "Groep": n, "Percentage": p}), the
// first three optionally with further properties.
//
// A result (JSON, one line):
//   {"id": ..., "ok": true, "results": {...}, "messages": [...], "fixed": [{...}], "relative": [{...}],
//    "boxes": [...]}
//   (with a choice of ResultFields: "results" holds the chosen properties
//   only, and "fixed" and "relative" are left out)
//   {"id": ..., "ok": false, "error": "fixed[0].waarde: expected a number, got \"12,50\"", "boxes": [...]}
// "boxes" holds the texts of the message boxes the library showed; they are
// answered as a user who declines would (No to a question). A case during
// which the library showed a box failed: "ok" is false, "error" holds the
// box texts (one a line), and the figures it read stay beside them.
//
// Between cases the object is reused: ClearData, both collections cleared,
// and every input the previous case wrote, and the next one does not, set
// back to its starting value, so that a case does not inherit another's
// inputs. The components of each
// case are numbered 1, 2, ... in the order they are added (fixed, then
// relative), as on a new object, whatever the object numbered before.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/interfaces.h"
#include "platform/automation/variant.h"
#include "platform/ui/message_service.h"
#include "tools/kalvor/case_outcome.h"
#include "tools/kalvor/dispatch_calls.h"
#include "tools/kalvor/interface_members.h"
#include "tools/kalvor/json_reader.h"

namespace tavinor::kalvor {

struct CaseResult {
  bool ok = false;
  std::string json;  // one line, no line break
};

// A case's text read as JSON, or why it could not be; the document points
// into the text, which must outlive it.
struct ParsedCase {
  JsonDocument document;
  bool ok = false;
  std::string error;
};

class CaseRunner {
 public:
  // Creates the object by program id ("Kalvor.Kalvor" through the registry)
  // and records message boxes while it lives; every case reads and writes
  // the results that fields choose. Throws CallFailed when the object
  // cannot be made.
  explicit CaseRunner(std::string_view prog_id = "Kalvor.Kalvor", ResultFields fields = ResultFields());
  ~CaseRunner();
  CaseRunner(const CaseRunner&) = delete;
  CaseRunner& operator=(const CaseRunner&) = delete;

  // Never throws for bad input: the failure is the result. A case read from
  // line `line` of an input of many (from 1) names that line in its error.
  CaseResult Run(std::string_view case_json, int line = 0);
  // The same into result, whose storage is used again.
  void Run(std::string_view case_json, CaseResult& result, int line = 0);
  // The same, the result line appended to out; true when the case was computed.
  bool RunAppending(std::string_view case_json, std::string& out, int line = 0);

 private:
  // Dispids of one interface's properties, found on first use.
  struct Ids {
    const InterfaceProperties* properties;
    std::vector<DISPID> ids;
    std::vector<int> all;  // 0, 1, ...: every property
    int id_index;          // of the property Id (-1 for none)
    explicit Ids(const InterfaceProperties& p);
    DISPID Of(IDispatch* object, int index);
  };

  struct Methods;  // the methods called by name, with their dispids

  // Empties the object for the next case (after the first) and sets back
  // what the last case wrote, but for the inputs the case being made ready
  // writes again (marked with its number in rewritten_).
  void Reset();
  // A case already read, into outcome (storage used again).
  void Compute(const ParsedCase& parsed, CaseOutcome& outcome);
  // Reads, computes and writes a case into writer_.
  void RunIntoWriter(std::string_view case_json, int line);

  std::unique_ptr<Methods> methods_;
  tavinor::automation::ComPtr<IDispatch> kalvor_;
  tavinor::automation::ComPtr<IDispatch> relatieve_;
  tavinor::automation::ComPtr<IDispatch> vaste_;
  Ids kalvor_ids_{KalvorProperties()};
  Ids vast_ids_{VastComponentProperties()};
  Ids relatief_ids_{RelatiefComponentProperties()};
  // Starting values of IKalvor's properties, which the last case wrote,
  // and which the case being made ready writes again.
  std::vector<tavinor::automation::Variant> initial_;
  std::vector<char> written_;
  std::vector<int> written_list_;  // the indexes marked in written_
  std::vector<uint32_t> rewritten_;
  uint32_t case_number_ = 0;
  std::vector<int> input_indexes_;  // of the case's inputs, in their order
  bool used_ = false;
  // The case being run: read, its components, its outcome; kept for their storage.
  ParsedCase parsed_;
  std::vector<tavinor::automation::ComPtr<IDispatch>> fixed_;
  std::vector<tavinor::automation::ComPtr<IDispatch>> relative_;
  CaseOutcome outcome_;
  PropertyWriter property_writer_;
  ResultFields fields_;
  JsonWriter writer_;
  std::vector<std::string> boxes_;
  tavinor::ui::Handler previous_handler_;

  friend class CaseBuilder;
};

}  // namespace tavinor::kalvor
