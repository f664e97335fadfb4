#include "return_data/records/record_text.h"

#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>

#include "return_data/records/property_table.h"
#include "return_data/records/text_encoding.h"

namespace tavinor::return_data {
namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kClassName = "TPExt";
constexpr std::string_view kPathPrefix = "Persistent.";
constexpr size_t kTextLineLength = 64;
constexpr int kSignificantDigits = 16;
constexpr int kDecimals = 18;

// ---- writing ----

// A decimal number as its digits (no leading zeros) and the number of them
// that stand before the decimal point (may be negative or exceed the count).
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int point = 0;
};

// Rounds half away from zero so that `keep` digits remain.
void RoundTo(DecimalDigits& number, int keep) {
  if (keep >= static_cast<int>(number.digits.size())) return;
  if (keep < 0) {
    number.digits.clear();
    return;
  }
  const bool up = number.digits[static_cast<size_t>(keep)] >= '5';
  number.digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && number.digits[static_cast<size_t>(i)] == '9') {
    number.digits[static_cast<size_t>(i)] = '0';
    --i;
  }
  if (i >= 0) {
    ++number.digits[static_cast<size_t>(i)];
  } else {
    number.digits.insert(number.digits.begin(), '1');
    ++number.point;
  }
}

std::string FixedForm(DecimalDigits number) {
  RoundTo(number, std::min(kSignificantDigits, number.point + kDecimals));
  if (number.digits.find_first_not_of('0') == std::string::npos) number.negative = false;
  std::string text;
  text.reserve(40);
  if (number.negative) text += '-';
  const int count = static_cast<int>(number.digits.size());
  if (number.point <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < number.point; ++i) {
      text += i < count ? number.digits[static_cast<size_t>(i)] : '0';
    }
  }
  text += '.';
  for (int i = number.point; i < number.point + kDecimals; ++i) {
    text += i >= 0 && i < count ? number.digits[static_cast<size_t>(i)] : '0';
  }
  return text;
}

void AppendTextValue(std::string& out, std::u16string_view value) {
  const auto printable = [](char16_t c) { return c >= 32 && c <= 127 && c != u'\''; };
  const std::string_view continued_indent = "    ";
  if (value.size() > kTextLineLength) {
    out += kNewLine;
    out += continued_indent;
  }
  size_t on_line = 0;
  size_t i = 0;
  while (i < value.size()) {
    if (printable(value[i])) {
      out += '\'';
      while (i < value.size() && printable(value[i]) && on_line < kTextLineLength) {
        out += static_cast<char>(value[i]);
        ++i;
        ++on_line;
      }
      out += '\'';
    } else {
      out += '#';
      out += std::to_string(static_cast<unsigned>(value[i]));
      ++i;
      ++on_line;
    }
    if (on_line >= kTextLineLength && i < value.size()) {
      out += " +";
      out += kNewLine;
      out += continued_indent;
      on_line = 0;
    }
  }
}

template <class Record>
std::string WriteRecord(const Record& record) {
  std::string out;
  out.reserve(1024);
  out += "object ";
  out += kClassName;
  out += kNewLine;
  for (const Property<Record>& property : PropertiesOf<Record>()) {
    const size_t line_start = out.size();
    out += "  ";
    out += kPathPrefix;
    out += property.name;
    out += " = ";
    bool written = true;
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          using Field = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<Field, int32_t> || std::is_same_v<Field, uint32_t>) {
            out += std::to_string(value);
          } else if constexpr (std::is_same_v<Field, bool>) {
            out += value ? "True" : "False";
          } else if constexpr (std::is_same_v<Field, char16_t>) {
            AppendTextValue(out, std::u16string_view(&value, 1));
          } else if constexpr (std::is_same_v<Field, Currency> || std::is_same_v<Field, Date>) {
            if (value == Field{}) {
              written = false;
            } else {
              out += FormatFixed18(value);
            }
          } else {
            static_assert(std::is_same_v<Field, Text>);
            if (value.empty()) {
              written = false;
            } else {
              AppendTextValue(out, value);
            }
          }
        },
        property.field);
    if (written) {
      out += kNewLine;
    } else {
      out.resize(line_start);
    }
  }
  out += "end";
  out += kNewLine;
  return out;
}

// ---- reading ----

// Character classes by table: the reader looks at every byte of every stored
// record, so these are on the lookups' hot path.
enum : uint8_t { kSpace = 1, kLetter = 2, kDigit = 4, kNamePart = 8 };

constexpr std::array<uint8_t, 256> kCharClass = [] {
  std::array<uint8_t, 256> table{};
  for (const char c : {' ', '\t', '\r', '\n'}) table[static_cast<unsigned char>(c)] = kSpace;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c + 32] = kLetter | kNamePart;
  table['_'] = kLetter | kNamePart;
  for (int c = '0'; c <= '9'; ++c) table[c] = kDigit | kNamePart;
  table['.'] = kNamePart;
  return table;
}();

bool HasClass(char c, uint8_t mask) { return (kCharClass[static_cast<unsigned char>(c)] & mask) != 0; }
bool IsSpace(char c) { return HasClass(c, kSpace); }
bool IsIdentifierStart(char c) { return HasClass(c, kLetter); }
bool IsDigit(char c) { return HasClass(c, kDigit); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reads the text form; every read checks the bounds and reports the line.
// The scanning loops work on a local position: a store to a member after each
// character would cost as much as the test itself.
class Reader {
 public:
  explicit Reader(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw RecordTextError("regel " + std::to_string(line_) + ": " + what);
  }

  void SkipSpace() {
    const char* p = pos_;
    while (p < end_ && IsSpace(*p)) {
      if (*p == '\n') ++line_;
      ++p;
    }
    pos_ = p;
  }

  bool AtEnd() {
    SkipSpace();
    return pos_ >= end_;
  }

  char Peek() {
    SkipSpace();
    return pos_ < end_ ? *pos_ : '\0';
  }

  // A name: letters, digits, "_" and ".". Empty when none stands here.
  std::string_view Identifier() {
    SkipSpace();
    const char* p = pos_;
    if (p < end_ && IsIdentifierStart(*p)) {
      while (p < end_ && HasClass(*p, kNamePart)) ++p;
    }
    return Take(p);
  }

  void Expect(char c, const char* what) {
    if (Peek() != c) Fail(std::string("verwacht ") + what);
    ++pos_;
  }

  // A number as written: optional sign, digits, optional fraction and
  // exponent. Empty when none stands here.
  std::string_view Number() {
    SkipSpace();
    const char* p = pos_;
    if (p < end_ && (*p == '-' || *p == '+')) ++p;
    const char* const digits = p;
    p = SkipDigits(p);
    if (p < end_ && *p == '.') p = SkipDigits(p + 1);
    if (p == digits || (p == digits + 1 && *digits == '.')) return {};
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      const char* exponent = p + 1;
      if (exponent < end_ && (*exponent == '-' || *exponent == '+')) ++exponent;
      if (exponent < end_ && IsDigit(*exponent)) p = SkipDigits(exponent);
    }
    return Take(p);
  }

  // A text value: quoted runs ('' inside is one apostrophe) and #n codes,
  // next to each other or joined by "+". nullopt when none stands here.
  std::optional<Text> TextValue() {
    const char first = Peek();
    if (first != '\'' && first != '#') return std::nullopt;
    Text value;
    while (true) {
      if (pos_ < end_ && *pos_ == '\'') {
        ++pos_;
        while (true) {
          if (pos_ >= end_ || *pos_ == '\r' || *pos_ == '\n') Fail("tekst zonder afsluitende apostrof");
          if (*pos_ == '\'') {
            if (pos_ + 1 < end_ && pos_[1] == '\'') {
              value += u'\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          const char c = *pos_++;
          value += static_cast<unsigned char>(c) < 128 ? static_cast<char16_t>(c)
                                                       : FromWindows1252(std::string_view(&c, 1))[0];
        }
      } else if (pos_ < end_ && *pos_ == '#') {
        ++pos_;
        const char* const digits = pos_;
        pos_ = SkipDigits(pos_);
        unsigned code = 0;
        const auto [end, error] = std::from_chars(digits, pos_, code);
        if (digits == pos_ || error != std::errc() || end != pos_ || code > 0xFFFF) {
          Fail("ongeldige tekencode");
        }
        value += static_cast<char16_t>(code);
      } else {
        break;
      }
      // A "+" continues the value, usually on the next line.
      const char* const before = pos_;
      const int line_before = line_;
      if (Peek() == '+') {
        ++pos_;
        const char next = Peek();
        if (next != '\'' && next != '#') Fail("verwacht tekst na +");
      } else {
        pos_ = before;
        line_ = line_before;
      }
    }
    return value;
  }

  // Where the name of a property line as the writer writes it,
  // "\r\n  Persistent.<name> = ", starts here; nullptr for any other layout.
  // Moves nothing.
  const char* WrittenLineName() const {
    constexpr std::string_view kLineStart = "\r\n  Persistent.";
    if (static_cast<size_t>(end_ - pos_) < kLineStart.size() ||
        std::string_view(pos_, kLineStart.size()) != kLineStart) {
      return nullptr;
    }
    return pos_ + kLineStart.size();
  }

  // Where the value starts when exactly `name` and " = " stand at `at`;
  // nullptr otherwise.
  const char* ValueAfter(const char* at, std::string_view name) const {
    constexpr std::string_view kIs = " = ";
    const size_t length = name.size() + kIs.size();
    if (static_cast<size_t>(end_ - at) < length || std::string_view(at, name.size()) != name ||
        std::string_view(at + name.size(), kIs.size()) != kIs) {
      return nullptr;
    }
    return at + length;
  }

  // Moves past a line in the writer's layout to `line_end`, the CR ending it.
  void SkipWrittenLine(const char* line_end) {
    pos_ = line_end;
    ++line_;
  }

  const char* end() const { return end_; }

 private:
  const char* SkipDigits(const char* p) const {
    while (p < end_ && IsDigit(*p)) ++p;
    return p;
  }

  // The text from the position up to `to`, which becomes the position.
  std::string_view Take(const char* to) {
    const std::string_view taken(pos_, static_cast<size_t>(to - pos_));
    pos_ = to;
    return taken;
  }

  const char* pos_;
  const char* const end_;
  int line_ = 1;
};

template <class Integer>
bool ParseInteger(std::string_view text, Integer& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

constexpr int64_t kRawLimit = std::numeric_limits<int64_t>::max() / 10 - 1;

// [sign]digits[.digits], read exactly: the ten-thousandths so far and what
// the decimals beyond four need for rounding.
struct PlainDecimal {
  const char* stop = nullptr;  // after the last character read
  bool overflow = false;       // too many digits for an amount; stop is then not set
  bool has_digits = false;     // false for a sign or "." alone
  bool negative = false;
  int64_t raw = 0;
  int decimals = 0;
  int first_dropped = -1;     // the first digit beyond four decimals
  bool rest_nonzero = false;  // any non-zero digit after that one
};

// Works on locals and fills the result at the end: stores into the result
// while reading characters would be repeated for every character.
PlainDecimal ScanPlainDecimal(const char* p, const char* end) {
  PlainDecimal number;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* const digits = p;
  int64_t raw = 0;
  int decimals = 0;
  int first_dropped = -1;
  bool rest_nonzero = false;
  while (p < end && IsDigit(*p)) {
    if (raw > kRawLimit) {
      number.overflow = true;
      return number;
    }
    raw = raw * 10 + (*p++ - '0');
  }
  if (p < end && *p == '.') {
    ++p;
    for (; decimals < 4 && p < end && IsDigit(*p); ++decimals) {
      if (raw > kRawLimit) {
        number.overflow = true;
        return number;
      }
      raw = raw * 10 + (*p++ - '0');
    }
    if (p < end && IsDigit(*p)) first_dropped = *p++ - '0';
    // The usual tail of the eighteen decimals: zeros, eight at a time.
    while (end - p >= 8 && std::memcmp(p, "00000000", 8) == 0) p += 8;
    while (p < end && *p == '0') ++p;
    if (p < end && IsDigit(*p)) {
      rest_nonzero = true;
      while (p < end && IsDigit(*p)) ++p;
    }
  }
  number.stop = p;
  number.has_digits = p != digits && !(p == digits + 1 && *digits == '.');
  number.negative = negative;
  number.raw = raw;
  number.decimals = decimals;
  number.first_dropped = first_dropped;
  number.rest_nonzero = rest_nonzero;
  return number;
}

// Pads to four decimals and rounds the rest to the nearest ten-thousandth,
// ties to even; false when the amount does not fit.
bool ToAmount(PlainDecimal number, Currency& amount) {
  for (; number.decimals < 4; ++number.decimals) {
    if (number.raw > kRawLimit) return false;
    number.raw *= 10;
  }
  const int dropped = number.first_dropped;
  if (dropped > 5 || (dropped == 5 && (number.rest_nonzero || number.raw % 2 != 0))) ++number.raw;
  amount = Currency::FromRaw(number.negative ? -number.raw : number.raw);
  return true;
}

// Exact decimal reading; an exponent goes through a double.
bool ParseCurrency(std::string_view text, Currency& amount) {
  const char* const end = text.data() + text.size();
  const PlainDecimal number = ScanPlainDecimal(text.data(), end);
  if (number.overflow) return false;
  if (number.stop == end) return ToAmount(number, amount);
  // An exponent: the reader only lets a well-formed one through.
  double value = 0;
  const auto [parsed_to, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || parsed_to != end) return false;
  try {
    amount = Currency::FromDouble(value);
  } catch (const std::range_error&) {
    return false;
  }
  return true;
}

// Whole days as the writer writes them ("40544.000000000000000000"): up to
// fifteen digits are exact in a double, so no decimal conversion is needed.
// Returns after the last character read; nullptr when no such number stands
// at p.
const char* ScanWholeDays(const char* p, const char* end, double& days) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* const digits = p;
  int64_t whole = 0;
  while (p < end && IsDigit(*p) && p - digits < 15) whole = whole * 10 + (*p++ - '0');
  if (p == digits) return nullptr;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && *p == '0') ++p;
  }
  days = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  return p;
}

bool ParseDate(std::string_view text, Date& date) {
  double days = 0;
  const char* const stop = ScanWholeDays(text.data(), text.data() + text.size(), days);
  if (stop != nullptr && stop == text.data() + text.size()) {
    date = days;
    return true;
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), date);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(date);
}

template <class Record>
[[noreturn]] void FailMalformed(const Reader& reader, const Property<Record>& property) {
  reader.Fail("ongeldige waarde voor " + std::string(property.name) + " (" +
              TypeName(property.type()) + ")");
}

// One value of each property type; false when none of that type stands here.
bool Read(Reader& reader, int32_t& value) { return ParseInteger(reader.Number(), value); }
bool Read(Reader& reader, uint32_t& value) { return ParseInteger(reader.Number(), value); }
bool Read(Reader& reader, Currency& value) { return ParseCurrency(reader.Number(), value); }
bool Read(Reader& reader, Date& value) { return ParseDate(reader.Number(), value); }

bool Read(Reader& reader, bool& value) {
  const std::string_view word = reader.Identifier();
  value = EqualsIgnoringCase(word, "True");
  return value || EqualsIgnoringCase(word, "False");
}

bool Read(Reader& reader, char16_t& value) {
  const std::optional<Text> text = reader.TextValue();
  if (!text || text->size() != 1) return false;
  value = (*text)[0];
  return true;
}

bool Read(Reader& reader, Text& value) {
  std::optional<Text> text = reader.TextValue();
  if (!text) return false;
  value = std::move(*text);
  return true;
}

// Reads the property's value into the record; an indexed text goes through
// the record's own setter.
template <class Record>
void ReadProperty(Reader& reader, Record& record, const Property<Record>& property) {
  std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(record.*member)>;
        if constexpr (std::is_same_v<Field, Text>) {
          if (property.index != 0) {
            Text value;
            if (!Read(reader, value)) FailMalformed(reader, property);
            SetValue(record, property, std::move(value));
            return;
          }
        }
        if (!Read(reader, record.*member)) FailMalformed(reader, property);
      },
      property.field);
}

// ---- reading the writer's own layout ----
// Lines exactly as the writer writes them, "\r\n  Persistent.<name> = " and
// a value in the writer's form up to the line's CR, are read without the
// general tokenizer, looking at each character once. Only numbers, amounts,
// whole days and booleans are read so; every other line goes the general way,
// which reads these lines to the same values. It pays for itself: without it
// the store's lookups in bench/return_data take a fifth to a half longer
// (ratio to a plain select 1.9-2.7 against 1.7-1.9, same machine, same run).

bool EndsLine(const char* p, const char* end) { return p != nullptr && p < end && *p == '\r'; }

// Each returns the CR after the value, or nullptr (and leaves the value) when
// the line holds something else.
template <class Integer>
const char* ReadWrittenValue(const char* p, const char* end, Integer& value) {
  Integer number = 0;
  const auto [stop, error] = std::from_chars(p, end, number);
  if (error != std::errc() || !EndsLine(stop, end)) return nullptr;
  value = number;
  return stop;
}

const char* ReadWrittenValue(const char* p, const char* end, Currency& value) {
  const PlainDecimal number = ScanPlainDecimal(p, end);
  if (number.overflow || !number.has_digits || !EndsLine(number.stop, end) || !ToAmount(number, value)) {
    return nullptr;
  }
  return number.stop;
}

const char* ReadWrittenValue(const char* p, const char* end, Date& value) {
  double days = 0;
  const char* const stop = ScanWholeDays(p, end, days);
  if (!EndsLine(stop, end)) return nullptr;
  value = days;
  return stop;
}

const char* ReadWrittenValue(const char* p, const char* end, bool& value) {
  for (const bool word : {true, false}) {
    const std::string_view text = word ? "True" : "False";
    if (static_cast<size_t>(end - p) > text.size() && std::string_view(p, text.size()) == text &&
        EndsLine(p + text.size(), end)) {
      value = word;
      return p + text.size();
    }
  }
  return nullptr;
}

// Characters and texts always go the general way (texts may need a setter).
const char* ReadWrittenValue(const char*, const char*, char16_t&) { return nullptr; }
const char* ReadWrittenValue(const char*, const char*, Text&) { return nullptr; }

// Properties are written in declared order, but absent zero amounts leave
// gaps, so a name is looked for among the next few from the one expected.
constexpr size_t kLookAhead = 8;

// The position in `table` of `name` among those, or table.size().
template <class Record>
size_t FindAhead(std::span<const Property<Record>> table, size_t expected, std::string_view name) {
  for (size_t k = expected; k < table.size() && k < expected + kLookAhead; ++k) {
    if (table[k].name == name) return k;
  }
  return table.size();
}

// Reads the next line when it is in the writer's layout; false, having
// changed nothing, when it is not. The name is matched against the next few
// properties without scanning it: a name followed by " = " is the whole name.
template <class Record>
bool ReadWrittenLine(Reader& reader, Record& record, std::span<const Property<Record>> table,
                     size_t& expected) {
  const char* const name = reader.WrittenLineName();
  if (name == nullptr) return false;
  for (size_t k = expected; k < table.size() && k < expected + kLookAhead; ++k) {
    const char* const value = reader.ValueAfter(name, table[k].name);
    if (value == nullptr) continue;
    const char* const line_end = std::visit(
        [&](auto member) { return ReadWrittenValue(value, reader.end(), record.*member); }, table[k].field);
    if (line_end == nullptr) return false;
    expected = k + 1;
    reader.SkipWrittenLine(line_end);
    return true;
  }
  return false;
}

}  // namespace

std::string FormatFixed18(Currency amount) {
  const int64_t raw = amount.raw();
  // Sixteen digits or fewer: exact, no rounding needed.
  if (raw > -10000000000000000 && raw < 10000000000000000) {
    const uint64_t magnitude = static_cast<uint64_t>(raw < 0 ? -raw : raw);
    char buffer[48];
    char* end = buffer;
    if (raw < 0) *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, magnitude / 10000).ptr;
    *end++ = '.';
    const auto fraction = static_cast<unsigned>(magnitude % 10000);
    *end++ = static_cast<char>('0' + fraction / 1000);
    *end++ = static_cast<char>('0' + fraction / 100 % 10);
    *end++ = static_cast<char>('0' + fraction / 10 % 10);
    *end++ = static_cast<char>('0' + fraction % 10);
    std::string text(buffer, end);
    text.append(kDecimals - 4, '0');
    return text;
  }
  DecimalDigits number;
  number.negative = raw < 0;
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  number.digits = std::to_string(magnitude);
  number.point = static_cast<int>(number.digits.size()) - 4;
  const size_t first = number.digits.find_first_not_of('0');
  if (first == std::string::npos) return FixedForm(DecimalDigits{false, "", 0});
  return FixedForm(number);
}

bool StoresExactly(Currency amount) {
  Currency back;
  return ParseCurrency(FormatFixed18(amount), back) && back == amount;
}

std::string FormatFixed18(Date date) {
  if (!std::isfinite(date)) throw std::invalid_argument("datum is geen eindig getal");
  if (date == 0) return FixedForm(DecimalDigits{false, "", 0});
  // Whole days, the usual case, need no rounding.
  if (date == std::trunc(date) && std::fabs(date) < 1e15) {
    char buffer[40];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(date)).ptr;
    std::string text(buffer, end);
    text += '.';
    text.append(kDecimals, '0');
    return text;
  }
  // Sixteen significant digits, correctly rounded from the binary value.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(date));
  const std::string_view text(buffer);
  const size_t exponent_at = text.find('e');
  DecimalDigits number;
  number.negative = date < 0;
  number.digits += text[0];
  number.digits += text.substr(2, exponent_at - 2);
  int exponent = 0;
  std::from_chars(text.data() + exponent_at + 1 + (text[exponent_at + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), exponent);
  number.point = exponent + 1;
  return FixedForm(number);
}

std::string RecordToText(const TLA_Werknemer& record) { return WriteRecord(record); }
std::string RecordToText(const TLA_Nominatief& record) { return WriteRecord(record); }
std::string RecordToText(const TLA_Collectief& record) { return WriteRecord(record); }

template <class Record>
std::unique_ptr<Record> TextToRecord(std::string_view text) {
  Reader reader(text);
  if (!EqualsIgnoringCase(reader.Identifier(), "object") ||
      !EqualsIgnoringCase(reader.Identifier(), kClassName)) {
    reader.Fail("verwacht \"object TPExt\"");
  }
  auto record = std::make_unique<Record>();
  const auto table = PropertiesOf<Record>();
  size_t expected = 0;  // properties are written in declared order; try the next one first
  while (true) {
    if (ReadWrittenLine(reader, *record, table, expected)) continue;
    if (reader.AtEnd()) reader.Fail("verwacht \"end\"");
    const std::string_view path = reader.Identifier();
    if (EqualsIgnoringCase(path, "end")) break;
    if (path.size() <= kPathPrefix.size() ||
        !EqualsIgnoringCase(path.substr(0, kPathPrefix.size()), kPathPrefix)) {
      reader.Fail("verwacht een eigenschap Persistent.<naam>");
    }
    const std::string_view name = path.substr(kPathPrefix.size());
    const Property<Record>* property = nullptr;
    if (const size_t k = FindAhead(table, expected, name); k < table.size()) {
      property = &table[k];
      expected = k + 1;
    } else {
      property = FindProperty<Record>(name);
    }
    if (property == nullptr) reader.Fail("onbekende eigenschap " + std::string(name));
    reader.Expect('=', "\"=\"");
    ReadProperty(reader, *record, *property);
  }
  if (!reader.AtEnd()) reader.Fail("tekst na \"end\"");
  return record;
}

template std::unique_ptr<TLA_Werknemer> TextToRecord<TLA_Werknemer>(std::string_view);
template std::unique_ptr<TLA_Nominatief> TextToRecord<TLA_Nominatief>(std::string_view);
template std::unique_ptr<TLA_Collectief> TextToRecord<TLA_Collectief>(std::string_view);

}  // namespace tavinor::return_data
