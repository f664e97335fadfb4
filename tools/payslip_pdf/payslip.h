#pragma once
// A payslip as it is printed: who pays whom for which period, the wage
// components, and the totals, from kalvor's result of the employee's case.
// Texts are Windows-1252, as the PDF helper library takes them.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

// The payslips of a document (UTF-8 JSON):
//   {"employer": {"name": TEXT, "lines": [TEXT, ...]},
//    "period": TEXT,
//    "payslips": [{"employee": {"name": TEXT, "lines": [TEXT, ...]},
//                  "period": TEXT (optional, else the document's),
//                  "result": one result of `kalvor calc`}, ...]}
// Throws std::runtime_error naming the payslip and field that is wrong.
std::vector<Payslip> ReadPayslips(const nlohmann::json& document);

}  // namespace tavinor::payslip_pdf
