/*
 * Tests the record types of a return: their property tables, the cleaning of text set through
 * indexed properties, the log lines written when records are made, the checks SetValue makes, the
 * order and ownership of child lists, and CompareWith with its log output. SomeValue and ZeroValue
 * give, for each PropertyType, a value a fresh record does not hold and the value it does hold.
 * Table-driven checks can therefore run over every property without naming them. LogCapture
 * collects the log lines written during a test so their exact text can be compared.
 */
#include "return_data/records/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "return_data/records/property_table.h"
#include "test_support.h"

namespace tavinor::return_data {
namespace {

using testing::LogCapture;

// A value of the property's type that differs from a new record's.
PropertyValue SomeValue(PropertyType type) {
  switch (type) {
    // Each value here must differ from the matching ZeroValue, or ExpectComparedProperties would
    // see no change and report the property as not compared.
    case PropertyType::Integer: return int32_t{7};
    case PropertyType::Cardinal: return uint32_t{7};
    case PropertyType::Boolean: return true;
    case PropertyType::Char: return u'X';
    case PropertyType::Currency: return Currency::FromRaw(1);
    case PropertyType::Date: return Date{40544.5};
    case PropertyType::Text: return Text(u"x");
  }
  return int32_t{0};
}

// ExpectTableShape compares every property of a default-constructed record against this, so any
// field that starts with a nonzero value fails there.
PropertyValue ZeroValue(PropertyType type) {
  switch (type) {
    case PropertyType::Integer: return int32_t{0};
    case PropertyType::Cardinal: return uint32_t{0};
    case PropertyType::Boolean: return false;
    case PropertyType::Char: return char16_t{0};
    case PropertyType::Currency: return Currency();
    case PropertyType::Date: return Date{0};
    case PropertyType::Text: return Text();
  }
  return int32_t{0};
}

template <class Record>
void ExpectTableShape(size_t count, const std::map<std::string_view, int>& indexed) {
  const auto table = PropertiesOf<Record>();
  EXPECT_EQ(table.size(), count);
  std::set<std::string_view> names;
  const auto fresh = std::make_unique<Record>();
  for (const Property<Record>& property : table) {
    SCOPED_TRACE(std::string(property.name));
    EXPECT_TRUE(names.insert(property.name).second) << "duplicate name";
    // Comparing addresses requires FindProperty to return a pointer into the same table that
    // PropertiesOf gives.
    EXPECT_EQ(FindProperty<Record>(property.name), &property);
    const auto it = indexed.find(property.name);
    // A property absent from `indexed` must have index 0, so giving an index to an unlisted
    // property fails here.
    EXPECT_EQ(property.index, it == indexed.end() ? 0 : it->second);
    if (property.index != 0) {
      // Only text properties may carry an index, since SetIndexedText takes text.
      EXPECT_EQ(property.type(), PropertyType::Text);
    }
    EXPECT_EQ(GetValue(*fresh, property), ZeroValue(property.type())) << "a new record is empty";
  }
}

TEST(return_data_records, PropertyTablesHaveTheDeclaredShape) {
  // Later tests rely on these numbers: SetIndexedText(5, ...) sets SofiNr and SetIndexedText(6,
  // ...) sets Str on a TLA_Werknemer.
  ExpectTableShape<TLA_Werknemer>(43, {{"LandCd", 1}, {"Pc", 2}, {"Regio", 3}, {"SignNm", 4},
                                       {"SofiNr", 5}, {"Str", 6}, {"Voorl", 7}, {"Voorv", 8},
                                       {"Woonpl", 9}, {"PersNr", 10}});
  ExpectTableShape<TLA_Nominatief>(38, {});
  ExpectTableShape<TLA_Collectief>(46, {});
  // Index 1 of TLA_Aangifte is the one the other tests use to set LhNr.
  EXPECT_EQ(AangifteProperties().size(), 9u);
  EXPECT_EQ(AangifteProperties()[0].index, 1);
  EXPECT_EQ(AangifteProperties()[3].name, "Telefoonnummer");
  // Names are found without regard to case.
  EXPECT_EQ(FindProperty<TLA_Nominatief>("PRUFO")->name, "prUFO");
  EXPECT_EQ(FindProperty<TLA_Nominatief>("Onbekend"), nullptr);
  // The declared order is the stored order: spot-check both ends.
  EXPECT_EQ(WerknemerProperties().front().name, "CAO");
  EXPECT_EQ(WerknemerProperties().back().name, "NumIV");
  // Middle positions are checked too, so a property moved inside the table is caught and not only
  // one added at an end.
  EXPECT_EQ(NominatiefProperties()[31].name, "PeriodeID");
  EXPECT_EQ(CollectiefProperties()[17].name, "EHGebrAuto");
}

TEST(return_data_records, IndexedTextsAreCleanedAndOthersKeptAsGiven) {
  struct Case {
    const char* property;
    std::u16string given;
    std::u16string stored;
  };
  // Indexed properties (Str, Woonpl, Voorl, SofiNr) lose characters below 32 and those from 128 to
  // 159, but keep 127, 255, the no-break space and characters above 255. For example, Voorl given
  // 0x1F, 0x7F, 0xFF and the euro sign keeps the last three. Properties that are not indexed keep
  // their text unchanged, control characters included.
  const Case cases[] = {
      {"Str", u"Kerk\tstraat", u"Kerkstraat"},
      {"Str", u"a\u00A0b", u"a\u00A0b"},                 // no-break space stays
      {"Woonpl", u"\u0080a\u009Fb\u00A0", u"ab\u00A0"},   // 128..159 go
      {"Voorl", u"\x1f\x7f\u00FF\u20AC", u"\x7f\u00FF\u20AC"},
      {"SofiNr", u"12345\n6789", u"123456789"},
      {"HuisNrToev", u"a\tb", u"a\tb"},  // not indexed
      {"LbTab", u"\r\n", u"\r\n"},
      {"CdIncInkVerm", u"\x01", u"\x01"},
      {"CdInvlVpl", u"\u0085", u"\u0085"},
      {"CdRdnGnBijt", u"7\t", u"7\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    TLA_Werknemer werknemer;
    // Setting by name cleans the same way as SetIndexedText, so the cleaning follows the property
    // and not the call used.
    SetValue(werknemer, c.property, Text(c.given));
    EXPECT_EQ(std::get<Text>(GetValue(werknemer, *FindProperty<TLA_Werknemer>(c.property))), c.stored);
  }
  TLA_Aangifte aangifte;
  // TLA_Aangifte cleans Contactpersoon as well when it is set by name.
  SetValue(aangifte, "Contactpersoon", Text(u"Jan\tJansen"));
  EXPECT_EQ(aangifte.Contactpersoon, u"JanJansen");
}

TEST(return_data_records, SofiNrAndLhNrAreLoggedAsPassed) {
  LogCapture log;
  TLA_Aangifte aangifte;
  // The log shows LhNr and the sofi number as passed, newline included, while the stored fields
  // hold the cleaned text. Setting indexes 2 and 6 logs nothing, and AddWerknemer itself writes no
  // line until the sofi number is set.
  aangifte.SetIndexedText(1, u"1234\n56789L01");
  aangifte.SetIndexedText(2, u"Bakkerij");
  TLA_Werknemer& werknemer = aangifte.AddWerknemer();
  werknemer.SetIndexedText(5, u"12345\n6789");
  werknemer.SetIndexedText(6, u"Dorpsstraat");
  aangifte.AddCollectief();
  EXPECT_EQ(aangifte.LhNr, u"123456789L01");
  EXPECT_EQ(werknemer.SofiNr, u"123456789");
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "[A] Aangifterecord aangemaakt",
                             "[A] Aangifte LhNr 1234\n56789L01 aangemaakt",
                             "[W] Werknemer sofi 12345\n6789 aangemaakt",
                             "[C] Collectiefrecord aangemaakt",
                         }));
  // TLA_Werknemer has indexes 1 to 10 only, and 5 lies beyond the indexed texts of TLA_Aangifte.
  EXPECT_THROW(werknemer.SetIndexedText(11, u"x"), std::out_of_range);
  EXPECT_THROW(aangifte.SetIndexedText(5, u"x"), std::out_of_range);
}

TEST(return_data_records, SetValueRefusesUnknownNamesAndOtherTypes) {
  TLA_Nominatief nominatief;
  // An unknown name and a value of the wrong type both throw invalid_argument. AantSV takes
  // uint32_t, so int32_t is refused even for a small value.
  EXPECT_THROW(SetValue(nominatief, "Bestaatniet", int32_t{1}), std::invalid_argument);
  EXPECT_THROW(SetValue(nominatief, "AantSV", int32_t{1}), std::invalid_argument);
  // The lowercase name still finds AantSV. A value above the int32_t range is stored unchanged.
  SetValue(nominatief, "aantsv", uint32_t{4000000000u});
  EXPECT_EQ(nominatief.AantSV, 4000000000u);
}

TEST(return_data_records, ListsKeepTheirOrderAndOwnTheirRecords) {
  TLA_Aangifte aangifte;
  // A TLA_Aangifte built without a store factory has no store, and Store() throws logic_error.
  EXPECT_THROW(aangifte.Store(), std::logic_error);
  for (int i = 0; i < 3; ++i) aangifte.AddWerknemer().NumIV = i;
  TLA_Werknemer& second = aangifte.Werknemers[1];
  for (int period = 1; period <= 3; ++period) second.AddNominatief().PeriodeID = period;
  aangifte.AddCollectief().PeriodeID = 9;
  int expected = 0;
  for (const TLA_Werknemer& werknemer : aangifte.Werknemers) EXPECT_EQ(werknemer.NumIV, expected++);
  ASSERT_EQ(second.Nominatieven.size(), 3u);
  EXPECT_EQ(second.Nominatieven[2].PeriodeID, 3);
  // The reference AddWerknemer returned stays valid after two more employees and their per-period
  // records are added.
  EXPECT_EQ(&aangifte.Werknemers[1], &second) << "records keep their address";
  EXPECT_TRUE(aangifte.Werknemers[0].Nominatieven.empty());
  EXPECT_EQ(aangifte.Collectieven[0].PeriodeID, 9);
}

TEST(return_data_records, CreationFailsWhenTheStoreCannotBeOpened) {
  LogCapture log;
  const auto failing = []() -> std::shared_ptr<TRovenaDM> { throw std::runtime_error("geen map"); };
  // The factory runs after the creation line is logged, so the line is there even though
  // construction throws.
  EXPECT_THROW(TLA_Aangifte{failing}, std::runtime_error);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"[A] Aangifterecord aangemaakt"});
}

// Every property is either compared or not; a change in a compared one makes
// the records unequal, a change in another leaves them equal.
template <class Record>
void ExpectComparedProperties(const std::set<std::string_view>& not_compared) {
  for (const Property<Record>& property : PropertiesOf<Record>()) {
    SCOPED_TRACE(std::string(property.name));
    // Only the one property differs between the two records, so the result shows whether
    // CompareWith looks at that property alone.
    Record current{};
    const Record stored{};
    SetValue(current, property, SomeValue(property.type()));
    EXPECT_EQ(current.CompareWith(&stored), not_compared.contains(property.name));
  }
}

TEST(return_data_records, CompareWithLooksAtTheReportedFieldsOnly) {
  LogCapture log;
  // Exactly the Nominatief properties CompareWith skips. Comparing one of them, or skipping one
  // more, breaks this list.
  ExpectComparedProperties<TLA_Nominatief>(
      {"PeriodeID", "WrdPrGebrAut", "WrknBijdrAut", "WgBijdrKO", "LvLpReg", "LvLpRegToeg", "VerstrAanv"});
  ExpectComparedProperties<TLA_Collectief>({"PrLnAWF", "PeriodeID", "Sect1", "Sect2", "RisGrp1",
                                            "RisGrp2", "PrLnWgf1", "PrLnWgf2", "PrWgf1", "PrWgf2",
                                            "EHGebrAuto"});
}

TEST(return_data_records, NominatiefComparisonLogsBothFirstDays) {
  LogCapture log;
  TLA_Nominatief current;
  current.DatAanvTv = EncodeDate(2011, 1, 1);
  current.LnLbPh = Currency::FromEuros(2500);
  TLA_Nominatief stored;
  stored.DatAanvTv = EncodeDate(2011, 1, 1);
  stored.LnLbPh = Currency::FromEuros(2500);
  // WgBijdrKO is not compared, so this difference still gives GELIJK.
  stored.WgBijdrKO = Currency::FromEuros(3);
  EXPECT_TRUE(current.CompareWith(&stored));
  // FromEuros(2500) is raw 25000000 here, so this stored amount is larger by one raw unit and the
  // records are unequal.
  stored.LnLbPh = Currency::FromRaw(2500 * 10000 + 1);  // one ten-thousandth
  EXPECT_FALSE(current.CompareWith(&stored));
  stored.LnLbPh = current.LnLbPh;
  // The logged dates show only the day, so the line still reads the same day although the
  // comparison fails.
  stored.DatAanvTv += 0.5;  // the time of day counts too
  EXPECT_FALSE(current.CompareWith(&stored));
  // With no stored record, CompareWith returns true; the log writes "(leeg)" in place of the
  // stored date.
  EXPECT_TRUE(current.CompareWith(nullptr));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "[W] Nominaal vergelijking 01012011 met 01012011: GELIJK",
                             "[W] Nominaal vergelijking 01012011 met 01012011: ONGELIJK",
                             "[W] Nominaal vergelijking 01012011 met 01012011: ONGELIJK",
                             "[W] Nominaal vergelijking 01012011 met (leeg): ONGELIJK",
                         }));
}

TEST(return_data_records, CollectiefComparisonLogsTheFirstDifference) {
  struct Case {
    const char* name;
    std::function<void(TLA_Collectief& current, TLA_Collectief& stored)> change;
    bool equal;
    const char* line;
  };
  // Only the first difference in compare order is logged, as name(current -> stored). PkAgh is
  // compared before TotGen, so only PkAgh appears in the third case. DatAanvTv has its own label
  // and format, and EHOvsFrfWrkkstrg is logged with other capitals.
  const Case cases[] = {
      {"no change", [](TLA_Collectief&, TLA_Collectief&) {}, true, "Compare collectief NO CHANGES"},
      {"only not compared fields",
       [](TLA_Collectief& c, TLA_Collectief&) { c.PrLnAWF = 5, c.Sect2 = 1, c.RisGrp1 = 2; }, true,
       "Compare collectief NO CHANGES"},
      {"first of two differences",
       [](TLA_Collectief& c, TLA_Collectief& s) { c.PkAgh = 1, s.PkAgh = 2, c.TotGen = 9; }, false,
       "Compare collectief FAILED:  PkAgh(1 -> 2)"},
      {"negative amounts",
       [](TLA_Collectief& c, TLA_Collectief& s) { c.TotTeBet = -250, s.TotTeBet = 1000; }, false,
       "Compare collectief FAILED:  TotTeBet(-250 -> 1000)"},
      {"date with its own label",
       [](TLA_Collectief& c, TLA_Collectief&) { c.DatAanvTv = EncodeDate(2011, 2, 1); }, false,
       "Compare collectief FAILED:  DatAavTv01-02-2011 -> 01-01-2011"},
      {"label spelt differently",
       [](TLA_Collectief& c, TLA_Collectief&) { c.EHOvsFrfWrkkstrg = 5; }, false,
       "Compare collectief FAILED:  EhOvsFrfWrkkstrg(5 -> 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    TLA_Collectief current, stored;
    // Both records share the same date, so the only difference is the one the case makes; in the
    // date case only `current` changes.
    current.DatAanvTv = stored.DatAanvTv = EncodeDate(2011, 1, 1);
    c.change(current, stored);
    EXPECT_EQ(current.CompareWith(&stored), c.equal);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line});
  }
  LogCapture log;
  // A null stored record returns true and writes a different line from the non-null cases.
  EXPECT_TRUE(TLA_Collectief().CompareWith(nullptr));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"Compare Collectief: target is NIL"});
}

}  // namespace
}  // namespace tavinor::return_data
