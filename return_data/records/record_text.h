#pragma once
// The stored text form of a record, as the store keeps it in its data
// columns:
//
//   object TPExt
//     Persistent.AantSV = 20
//     Persistent.LnSV = 2500.000000000000000000
//   end
//
// Lines end in CR LF. Properties follow the record's declared order. Integer,
// Cardinal, Boolean and Char properties are always written; Currency and Date
// only when not zero, in fixed-point with 18 decimals rounded to 16
// significant digits; Text only when not empty. A text value is made of runs
// of printable ASCII between apostrophes and #n codes for every other
// character; one longer than 64 characters starts on a new line and is broken
// into lines of 64 characters joined by " +". The text is pure ASCII.

#include <memory>
#include <string>
#include <string_view>

#include "return_data/records/records.h"

namespace tavinor::return_data {

// Throws std::invalid_argument for a date that is not a finite number.
std::string RecordToText(const TLA_Werknemer& record);
std::string RecordToText(const TLA_Nominatief& record);
std::string RecordToText(const TLA_Collectief& record);

// A new record with every property zero or empty, then each property named in
// the text set through its own setter (so indexed texts are cleaned and an
// employee's SofiNr is logged). A restored employee has no Nominatieven.
// Bytes above 127 inside apostrophes are read as Windows-1252. Throws
// RecordTextError, naming the line, for an unknown property or a malformed
// value or layout.
template <class Record>
std::unique_ptr<Record> TextToRecord(std::string_view text);

class RecordTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fixed-point form of an amount or a date ("1234.560000000000000000").
std::string FormatFixed18(Currency amount);
std::string FormatFixed18(Date date);

// Whether the amount reads back unchanged from its stored form. Sixteen
// significant digits hold every amount below 10^12 euros; above that the
// decimals are rounded away, and near the top of the Currency range the
// rounded form no longer fits when read.
bool StoresExactly(Currency amount);

}  // namespace tavinor::return_data
