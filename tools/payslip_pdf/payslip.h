#pragma once
// A payslip as it is printed: who pays whom for which period, the wage
// components, and the totals, from kalvor's result of the employee's case.
// Texts are Windows-1252, as the PDF helper library takes them.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavinor::payslip_pdf {

struct AmountRow {
  std::string label;
  double euros = 0;
  bool bold = false;
};

struct Payslip {
  std::string employer;                     // name
  std::vector<std::string> employer_lines;  // tax number, address, ...
  std::string employee;
  std::vector<std::string> employee_lines;
  std::string period;                       // "februari 2011"
  std::vector<AmountRow> components;        // salary, holiday allowance, pension, ...
  std::vector<AmountRow> totals;            // gross, wage tax, net, employer cost
  std::vector<std::string> notes;           // the calculation's messages
};

// "€ 2.600,00", "€ -812,45": euros rounded to cents, half away from zero;
// the euro sign is Windows-1252's 0x80.
std::string DutchAmount(double euros);

// A document that is not JSON; the text says where and why.
class NotJson : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The payslips of a document (UTF-8 JSON):
//   {"employer": {"name": TEXT, "lines": [TEXT, ...]},
//    "period": TEXT,
//    "payslips": [{"employee": {"name": TEXT, "lines": [TEXT, ...]},
//                  "period": TEXT (optional, else the document's),
//                  "result": one result of `kalvor calc`}, ...]}
// Throws NotJson, or std::runtime_error naming the payslip and field that is
// wrong. A member named twice counts with its last value.
std::vector<Payslip> ReadPayslips(std::string_view document);

}  // namespace tavinor::payslip_pdf
