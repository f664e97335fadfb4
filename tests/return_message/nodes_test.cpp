/*
 * Exercises the node classes over MessageDocument: where children are placed, how typed setters
 * write and getters read values, how bad values surface, how repeated elements are counted and
 * inserted, and how the tree outlives its document object. The helper ChildNames reparses
 * document.Xml() with pugixml and lists a node's children, so order is checked in the written text
 * rather than through the accessors. Accessors make a missing child on first touch and append it
 * there, and later calls reach the same element.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "return_message/nodes/loonaangifte_nodes.h"

namespace tavinor::return_message {
namespace {

// Reads the message text back and lists the child element names of the
// element at a path ("Loonaangifte/Bericht"), or "<text>" for a text child.
std::vector<std::string> ChildNames(const MessageDocument& document, const char* path) {
  pugi::xml_document parsed;
  const std::string xml = document.Xml();
  // EXPECT rather than ASSERT, since ASSERT cannot stand in a function returning a value; on a
  // parse failure the path finds no element and the list comes back empty.
  EXPECT_TRUE(parsed.load_buffer(xml.data(), xml.size(), pugi::parse_default));
  std::vector<std::string> names;
  for (const pugi::xml_node& child : parsed.first_element_by_path(path).children()) {
    // Any child that is not an element is listed as <text>.
    names.push_back(child.type() == pugi::node_element ? child.name() : "<text>");
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(return_message_nodes, ChildrenStandInTheOrderTheyWereFirstTouched) {
  MessageDocument document;
  const IXMLLoonaangifte root = GetLoonaangifte(document);
  EXPECT_EQ(root.Name(), "Loonaangifte");
  // A second GetLoonaangifte returns a node equal to the first rather than adding another root.
  EXPECT_EQ(GetLoonaangifte(document), root);  // bound once

  // The administrative unit is touched first, so it stands first.
  root.AdministratieveEenheid().SetLhNr("123456789L01");
  const IXMLBerichtType bericht = root.Bericht();
  bericht.SetIdBer("first");
  bericht.SetRelNr("ABC12345");
  bericht.SetIdBer("second");  // same element, at its first place, last value
  EXPECT_EQ(bericht.IdBer(), "second");
  // Order is the order of first creation, not a fixed order; the second SetIdBer did not move
  // IdBer after RelNr.
  EXPECT_EQ(ChildNames(document, "Loonaangifte"), (Names{"AdministratieveEenheid", "Bericht"}));
  EXPECT_EQ(ChildNames(document, "Loonaangifte/Bericht"), (Names{"IdBer", "RelNr"}));

  // Looking without touching makes nothing; reading an absent child makes it, empty.
  EXPECT_FALSE(bericht.HasChild("ContPers"));
  EXPECT_EQ(bericht.ContPers(), "");
  EXPECT_TRUE(bericht.HasChild("ContPers"));
  // An absent complex child is made at the end, with its own children under it.
  root.AdministratieveEenheid()
      .TijdvakAangifte()
      .VolledigeAangifte()
      .CollectieveAangifte()
      .Wgf()
      .SetRisGrp(3);
  // Only TijdvakAangifte appears under the unit, because the whole chain below it nests there.
  EXPECT_EQ(ChildNames(document, "Loonaangifte/AdministratieveEenheid"),
            (Names{"LhNr", "TijdvakAangifte"}));
  // Walking the same chain again finds the elements already made, so RisGrp reads back the 3 just
  // set.
  EXPECT_EQ(root.AdministratieveEenheid()
                .TijdvakAangifte()
                .VolledigeAangifte()
                .CollectieveAangifte()
                .Wgf()
                .RisGrp(),
            3);
}

TEST(return_message_nodes, TypedAccessorsWriteTheirFormatsAndReadThemBack) {
  MessageDocument document;
  const auto iv = GetLoonaangifte(document)
                      .AdministratieveEenheid()
                      .TijdvakAangifte()
                      .VolledigeAangifte()
                      .InkomstenverhoudingInitieel()
                      .Add();
  iv.SetNumIV(1);
  iv.SetDatAanv(EncodeDate(2010, 3, 1));
  iv.SetPersNr("");
  const auto persoon = iv.NatuurlijkPersoon();
  // SofiNr is written nine digits wide, so 12345678 becomes 012345678.
  persoon.SetSofiNr(12345678);
  persoon.SetGesl(2);
  const auto periode = iv.Inkomstenperiode().Add();
  periode.SetIndPkAgh(true);
  periode.SetIndSA71(false);
  periode.SetCdZvw(u'K');
  // char16_t values are written as UTF-8: é (U+00E9) becomes the two bytes C3 A9.
  periode.SetCdBepTd(u'\u00e9');
  const auto gegevens = iv.Werknemergegevens();
  // FromRaw counts ten-thousandths of a euro: 123456 is 12.3456, written as 12.35.
  gegevens.SetLnLbPh(Currency::FromRaw(123456));
  // -10050 is -1.005, a tie, which rounds away from zero to -1.01.
  gegevens.SetPrAWF(Currency::FromRaw(-10050));
  gegevens.SetAantSV(21);
  const auto bericht = GetLoonaangifte(document).Bericht();
  bericht.SetDatTdAanm(EncodeDateTime(2011, 2, 3, 14, 5, 6));
  const auto collectief = GetLoonaangifte(document)
                              .AdministratieveEenheid()
                              .TijdvakAangifte()
                              .VolledigeAangifte()
                              .CollectieveAangifte();
  // INT32_MIN is written as an expression because the literal 2147483648 does not fit an int.
  collectief.SetTotTeBet(-2147483647 - 1);

  // The texts as written.
  EXPECT_EQ(persoon.ChildText("SofiNr"), "012345678");
  EXPECT_EQ(iv.ChildText("DatAanv"), "2010-03-01");
  EXPECT_EQ(periode.ChildText("IndPkAgh"), "J");
  EXPECT_EQ(periode.ChildText("IndSA71"), "N");
  EXPECT_EQ(periode.ChildText("CdBepTd"), "\xc3\xa9");
  EXPECT_EQ(gegevens.ChildText("LnLbPh"), "12.35");
  EXPECT_EQ(gegevens.ChildText("PrAWF"), "-1.01");
  EXPECT_EQ(bericht.ChildText("DatTdAanm"), "2011-02-03T14:05:06");
  EXPECT_EQ(collectief.ChildText("TotTeBet"), "-2147483648");

  // And read back through the typed getters.
  EXPECT_EQ(persoon.SofiNr(), 12345678u);
  EXPECT_EQ(iv.DatAanv(), EncodeDate(2010, 3, 1));
  EXPECT_EQ(iv.NumIV(), 1);
  EXPECT_TRUE(periode.IndPkAgh());
  EXPECT_EQ(periode.CdZvw(), u'K');
  // Reading back gives the rounded value: 12.35 is raw 123500, so the part below a cent is lost in
  // the round trip.
  EXPECT_EQ(gegevens.LnLbPh(), Currency::FromRaw(123500));
  EXPECT_EQ(gegevens.AantSV(), 21);
  EXPECT_EQ(bericht.DatTdAanm(), EncodeDateTime(2011, 2, 3, 14, 5, 6));
  EXPECT_EQ(collectief.TotTeBet(), -2147483647 - 1);
  // An empty PersNr reads back as an empty string, not as an error.
  EXPECT_EQ(iv.PersNr(), "");
}

TEST(return_message_nodes, BadValuesAreClearErrorsThatLeaveNoElement) {
  MessageDocument document;
  const auto persoon = GetLoonaangifte(document)
                           .AdministratieveEenheid()
                           .TijdvakAangifte()
                           .VolledigeAangifte()
                           .InkomstenverhoudingInitieel()
                           .Add()
                           .NatuurlijkPersoon();
  // Fails the test when no MessageValueError is thrown, and checks that the error text contains
  // the given part, such as the element name.
  const auto expect_error = [](auto&& action, const std::string& part) {
    try {
      action();
      ADD_FAILURE() << "no error";
    } catch (const MessageValueError& error) {
      EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
    }
  };
  // A control character is not allowed in XML text; the error names the element.
  expect_error([&] { persoon.SetSignNm("Jansen\x01"); }, "SignNm");
  expect_error([&] { persoon.SetSignNm("Jans\xe9n"); }, "UTF-8");  // Windows-1252 bytes
  // One day past 9999-12-31 cannot be written as a date.
  expect_error([&] { persoon.SetGebdat(EncodeDate(9999, 12, 31) + 1); }, "Gebdat");
  // A failed set leaves no element behind, not even an empty one.
  EXPECT_FALSE(persoon.HasChild("SignNm"));
  EXPECT_FALSE(persoon.HasChild("Gebdat"));

  // Reading an element that holds no value of its format names the element.
  expect_error([&] { (void)persoon.Gesl(); }, "Element Gesl");
  // SetChildText writes the raw text past the typed setter, putting one above INT32_MAX in place.
  persoon.SetChildText("Nat", "2147483648");
  EXPECT_EQ(persoon.Nat(), 2147483648);  // 64-bit reader
  const auto wgf = GetLoonaangifte(document)
                       .AdministratieveEenheid()
                       .TijdvakAangifte()
                       .VolledigeAangifte()
                       .CollectieveAangifte()
                       .Wgf();
  wgf.SetChildText("PrWgf", "2147483648");
  expect_error([&] { (void)wgf.PrWgf(); }, "PrWgf");  // 32-bit reader

  // An empty handle is a builder fault, not a silent no-op.
  EXPECT_THROW(TXMLBerichtType().SetIdBer("x"), std::logic_error);
}

TEST(return_message_nodes, ListsCountAddAndInsertAmongTheParentsChildren) {
  MessageDocument document;
  const auto eenheid = GetLoonaangifte(document).AdministratieveEenheid();
  // Add creates a new TijdvakCorrectie and returns it.
  const IXMLTijdvakCorrectieType correctie = eenheid.TijdvakCorrectie().Add();
  correctie.SetDatAanvTv(EncodeDate(2011, 1, 1));
  correctie.SetDatEindTv(EncodeDate(2011, 1, 31));
  correctie.CollectieveAangifte().SetTotTeBet(1250);
  // The list covers the correction's InkomstenverhoudingInitieel children and counts zero before
  // any is added.
  const IXMLInkomstenverhoudingInitieelTypeList items = correctie.InkomstenverhoudingInitieel();
  EXPECT_EQ(items.Count(), 0);

  // New A goes straight after CollectieveAangifte, changed B at the end, new C
  // straight after CollectieveAangifte again: C, A, B.
  items.Insert(3).SetPersNr("A");
  items.Add().SetPersNr("B");
  items.Insert(3).SetPersNr("C");
  EXPECT_EQ(items.Count(), 3);
  std::string order;
  // Iteration yields the items in document order, so the PersNr texts join to CAB.
  for (const IXMLInkomstenverhoudingInitieelType iv : items) order += iv.PersNr();
  EXPECT_EQ(order, "CAB");
  EXPECT_EQ(items.Items(0).PersNr(), "C");
  EXPECT_EQ(items.Items(2).PersNr(), "B");
  EXPECT_EQ(ChildNames(document, "Loonaangifte/AdministratieveEenheid/TijdvakCorrectie"),
            (Names{"DatAanvTv", "DatEindTv", "CollectieveAangifte", "InkomstenverhoudingInitieel",
                   "InkomstenverhoudingInitieel", "InkomstenverhoudingInitieel"}));

  // Inserting at the number of children appends; beyond it is an error, as is
  // an item that is not there.
  items.Insert(6).SetPersNr("D");
  // Six children existed, so Insert(6) appended D as the fourth item.
  EXPECT_EQ(items.Items(3).PersNr(), "D");
  // Index 8 is beyond the 7 children now present, where 7 would have appended.
  EXPECT_THROW(items.Insert(8), std::out_of_range);
  EXPECT_THROW(items.Insert(-1), std::out_of_range);
  // Items counts only the list's own items, so with four present index 4 is out of range.
  EXPECT_THROW(items.Items(4), std::out_of_range);
  EXPECT_THROW(items.Items(-1), std::out_of_range);

  // A second correction; the list finds both, in order, and their dates.
  eenheid.TijdvakCorrectie().Add().SetDatAanvTv(EncodeDate(2011, 2, 1));
  // The list, read again through the unit, finds both corrections in document order.
  ASSERT_EQ(eenheid.TijdvakCorrectie().Count(), 2);
  EXPECT_EQ(eenheid.TijdvakCorrectie().Items(0).ChildText("DatAanvTv"), "2011-01-01");
  EXPECT_EQ(eenheid.TijdvakCorrectie().Items(1).DatAanvTv(), EncodeDate(2011, 2, 1));
}

TEST(return_message_nodes, PeriodKindOfCollectiveReturnAndSecondWgf) {
  MessageDocument document;
  const auto eenheid = GetLoonaangifte(document).AdministratieveEenheid();
  const IXMLCollectieveAangifteType periode =
      eenheid.TijdvakAangifte().VolledigeAangifte().CollectieveAangifte();
  const IXMLCollectieveAangifteType correctie =
      eenheid.TijdvakCorrectie().Add().CollectieveAangifte();
  // The collective return tells whether it sits under TijdvakAangifte; under a correction it does
  // not, and AsTijdvakAangifte throws.
  EXPECT_TRUE(periode.IsTijdvakAangifte());
  EXPECT_FALSE(correctie.IsTijdvakAangifte());
  EXPECT_THROW(correctie.AsTijdvakAangifte(), std::logic_error);

  periode.SetPrAWF(0);
  periode.Wgf().SetRisGrp(1);
  // AddChild makes a second Wgf; Wgf() keeps reaching the first, as checked at the end.
  const TXMLWgf second(periode.AddChild("Wgf"));
  second.SetRisGrp(3);
  periode.SetTotTeBet(1000);
  // The period view gives the children that only a period's collective return has,
  // SaldoCorrectiesVoorgaandTijdvak and TotGen.
  const IXMLCollectieveAangifteTijdvakAangifteType tijdvak = periode.AsTijdvakAangifte();
  const auto saldo = tijdvak.SaldoCorrectiesVoorgaandTijdvak().Add();
  saldo.SetSaldo(-250);
  // TotGen = 1000 + (-250) = 750, read back below.
  tijdvak.SetTotGen(tijdvak.TotTeBet() + saldo.Saldo());

  // The children stand in the order they were made, so the second Wgf, added right after the
  // first, stands beside it.
  EXPECT_EQ(
      ChildNames(document,
                 "Loonaangifte/AdministratieveEenheid/TijdvakAangifte/VolledigeAangifte/"
                 "CollectieveAangifte"),
      (Names{"PrAWF", "Wgf", "Wgf", "TotTeBet", "SaldoCorrectiesVoorgaandTijdvak", "TotGen"}));
  EXPECT_EQ(periode.Wgf().RisGrp(), 1);  // the accessor reaches the first group
  EXPECT_EQ(tijdvak.TotGen(), 750);
}

// The Bericht handle still writes, walks to its parent and yields the text after the
// MessageDocument that made it has gone out of scope.
TEST(return_message_nodes, NodesKeepTheTreeAliveAfterTheDocumentIsGone) {
  IXMLBerichtType bericht;
  {
    MessageDocument document;
    bericht = GetLoonaangifte(document).Bericht();
  }
  bericht.SetIdBer("123456789/1");
  EXPECT_EQ(bericht.ParentNode().Name(), "Loonaangifte");
  // The root has no parent element, so ParentNode there gives an empty handle.
  EXPECT_TRUE(bericht.ParentNode().ParentNode().IsEmpty());
  // OwnerDocument gives a document over the same tree, which holds the value set after the
  // original document was gone.
  EXPECT_NE(bericht.OwnerDocument().Xml().find("<IdBer>123456789/1</IdBer>"), std::string::npos);
}

}  // namespace
}  // namespace tavinor::return_message
