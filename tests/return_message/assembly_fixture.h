#pragma once
// The fixture of the message assembly tests: a return on a real store in a
// temporary folder, the clock fixed at 5 March 2011 09:30:00 local time, the
// log captured, and the checks every produced message must pass.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <ctime>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "return_data/records/text_encoding.h"
#include "return_data/store/store.h"
#include "return_message/assembly/maak_bericht.h"
#include "tests/return_data/test_support.h"
#include "tests/return_message/message_checks.h"

namespace tavinor::return_message::checks {

using return_data::TLA_Aangifte;
using return_data::TLA_Collectief;
using return_data::TLA_Nominatief;
using return_data::TLA_Werknemer;

inline clock::TimePoint LocalMoment(int year, int month, int day, int hour, int minute,
                                    int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// An expected message of tests/data/return_message; the files keep LF line
// ends, the message has CR LF.
inline std::string ExpectedMessage(const std::string& name) {
  const std::string text = return_data::testing::ReadBytes(std::filesystem::path(TAVINOR_SOURCE_DIR) /
                                                      "tests/data/return_message" / name);
  EXPECT_FALSE(text.empty()) << "missing expected message " << name;
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// The texts of the elements an XPath query selects, in document order.
inline std::vector<std::string> Select(const std::string& xml, const char* xpath) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_buffer(xml.data(), xml.size()));
  std::vector<std::string> texts;
  for (const pugi::xpath_node& node : document.select_nodes(xpath)) {
    texts.push_back(node.node().text().get());
  }
  return texts;
}
inline size_t CountOf(const std::string& xml, const char* xpath) {
  return Select(xml, xpath).size();
}

using Texts = std::vector<std::string>;

class AssemblyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = SchemaCheckUnavailable(); !why.empty()) GTEST_SKIP() << why;
    ::unsetenv("ROVENA_RELNR");
  }

  // A new return on the fixture's store, for lhnr_ unless another number is
  // given.
  std::unique_ptr<TLA_Aangifte> NewReturn(int32_t periode, std::u16string_view lhnr = {}) {
    auto aangifte = return_data::CreateAangifte(folder_.path());
    aangifte->SetIndexedText(1, lhnr.empty() ? lhnr_ : lhnr);
    aangifte->SetIndexedText(2, u"Bakkerij De Korenschoof & Zn");
    aangifte->PeriodeID = periode;
    return aangifte;
  }

  // MaakBericht, with the checks every message must pass; the text as UTF-8.
  std::string Build(TLA_Aangifte& aangifte) {
    const std::string xml = return_data::ToUtf8(MaakBericht(aangifte));
    ExpectValidMessage(xml);
    return xml;
  }

  // Builds and marks the message sent, as the host does after delivery.
  std::string Send(TLA_Aangifte& aangifte) {
    const std::string xml = Build(aangifte);
    EXPECT_TRUE(aangifte.Store().BerichtIsVerzonden(aangifte.BerichtID));
    return xml;
  }

  // A query on the stored returns, through a connection of its own.
  std::string StoreQuery(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((folder_.path() / "Aangiften.nx1").c_str(), &db), SQLITE_OK);
    std::string result;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      if (text != nullptr) result.assign(text, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
  }
  std::string StoredReturns() { return StoreQuery("select count(*) from Aangiften"); }

  std::vector<std::string> LogTexts() const { return log_.Texts(); }
  // Whether the log holds these lines in this order (others may stand between).
  ::testing::AssertionResult LogHasInOrder(const std::vector<std::string>& lines) const {
    const std::vector<std::string> texts = log_.Texts();
    size_t at = 0;
    for (const std::string& line : lines) {
      while (at < texts.size() && texts[at] != line) ++at;
      if (at == texts.size()) return ::testing::AssertionFailure() << "not in order: " << line;
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  // Payroll tax numbers keep their returns apart in one store.
  std::u16string lhnr_ = u"123456789L01";
  return_data::testing::TempFolder folder_;
  return_data::testing::LogCapture log_;
  clock::FixedNow now_{LocalMoment(2011, 3, 5, 9, 30, 0)};
};

}  // namespace tavinor::return_message::checks
