/*
 * Pins down the exact bytes the message writer produces and checks that the text comes back
 * unchanged through a standard XML reader. Each test builds a tree through MessageDocument and the
 * node accessors, then compares document.Xml() with a literal or parses it with pugixml. The
 * expected form has two-space indentation per level and CR LF after every line. Text escapes &, <
 * and >, empty elements are self-closing and UTF-8 passes through as is. A single unprefixed
 * namespace sits on the root, and no XML declaration comes before it.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "return_message/nodes/loonaangifte_nodes.h"

namespace tavinor::return_message {
namespace {

TEST(return_message_text, SmallTreeHasExactlyTheseBytes) {
  MessageDocument document;
  const auto root = GetLoonaangifte(document);
  root.SetAttribute("xmlns", kLoonaangifteNamespace);
  root.SetVersion("1.0");
  const auto bericht = root.Bericht();
  bericht.SetIdBer("123456789/1");
  // Quotes and apostrophes stay literal in element text; only &, < and > are escaped, as the
  // expected ContPers line shows.
  bericht.SetContPers("Jansen & <Zn> \"B.V.\" 'x'");
  const auto eenheid = root.AdministratieveEenheid();
  eenheid.SetNmIP("Bakkerij \xe2\x82\xac");  // € stays as it is, UTF-8
  const auto iv = eenheid.TijdvakAangifte().VolledigeAangifte().InkomstenverhoudingInitieel().Add();
  // An empty string still makes the element, which is written self-closing as <PersNr/>.
  iv.SetPersNr("");
  // SofiNr is written nine digits wide, so 12345678 becomes 012345678.
  iv.NatuurlijkPersoon().SetSofiNr(12345678);

  // Every line, the root's included, ends in CR LF, children indent two spaces per level, and
  // nothing precedes the root tag.
  const std::string expected =
      "<Loonaangifte xmlns=\"http://xml.belastingdienst.nl/schemas/Loonaangifte/2011/01\" "
      "version=\"1.0\">\r\n"
      "  <Bericht>\r\n"
      "    <IdBer>123456789/1</IdBer>\r\n"
      "    <ContPers>Jansen &amp; &lt;Zn&gt; \"B.V.\" 'x'</ContPers>\r\n"
      "  </Bericht>\r\n"
      "  <AdministratieveEenheid>\r\n"
      "    <NmIP>Bakkerij \xe2\x82\xac</NmIP>\r\n"
      "    <TijdvakAangifte>\r\n"
      "      <VolledigeAangifte>\r\n"
      "        <InkomstenverhoudingInitieel>\r\n"
      "          <PersNr/>\r\n"
      "          <NatuurlijkPersoon>\r\n"
      "            <SofiNr>012345678</SofiNr>\r\n"
      "          </NatuurlijkPersoon>\r\n"
      "        </InkomstenverhoudingInitieel>\r\n"
      "      </VolledigeAangifte>\r\n"
      "    </TijdvakAangifte>\r\n"
      "  </AdministratieveEenheid>\r\n"
      "</Loonaangifte>\r\n";
  EXPECT_EQ(document.Xml(), expected);

  // Setting the namespace again keeps the attributes' order.
  root.SetAttribute("xmlns", kLoonaangifteNamespace);
  EXPECT_EQ(document.Xml(), expected);
}

TEST(return_message_text, EveryValueSurvivesAReaderUnchanged) {
  // The values cover markup characters and a literal ]]>, every kind of line end, tabs and runs of
  // blanks, both quote kinds, and a two-byte and a four-byte UTF-8 character.
  const std::string values[] = {
      "a & b < c > d ]]> e", "line\r\nbreaks\rand\nfeeds", "\ttabs\t and  double  blanks ",
      "quotes \" and '",     "\xc3\xa9\xf0\x9f\x98\x80",
  };
  MessageDocument document;
  const auto root = GetLoonaangifte(document);
  const auto bericht = root.Bericht();
  for (const std::string& value : values) {
    // Each pass adds a new IdBer, so Bericht ends up with one per value, while the version
    // attribute is overwritten each time.
    bericht.AddChild("IdBer").SetText(value);
    root.SetAttribute("version", value);

    const std::string xml = document.Xml();
    pugi::xml_document parsed;
    // Default parsing applies the XML end-of-line and attribute normalisation.
    ASSERT_TRUE(parsed.load_buffer(xml.data(), xml.size(), pugi::parse_default)) << xml;
    // Default parsing turns a raw CR into LF and tabs or line ends in attributes into blanks, so
    // equality here needs the writer to have encoded those characters.
    EXPECT_EQ(std::string(parsed.child("Loonaangifte").child("Bericht").last_child().text().get()),
              value);
    EXPECT_EQ(std::string(parsed.child("Loonaangifte").attribute("version").value()), value);
  }

  // One element a line, every line ends in CR LF, and no stray line ends.
  const std::string xml = document.Xml();
  // Counts LF bytes; each must follow a CR, and each CR must be followed by LF, so a raw line end
  // left inside a value fails here.
  size_t lines = 0;
  for (size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(xml[i - 1], '\r');
      ++lines;
    } else if (xml[i] == '\r') {
      ASSERT_LT(i + 1, xml.size());
      EXPECT_EQ(xml[i + 1], '\n');
    }
  }
  // Loonaangifte and Bericht give two lines each for their open and close tags, plus one line per
  // IdBer: 4 + 5 = 9.
  EXPECT_EQ(lines, 4u + std::size(values));
  EXPECT_EQ(xml.substr(xml.size() - 2), "\r\n");
}

TEST(return_message_text, TextStartsWithTheRootAndHasNoOtherNamespace) {
  MessageDocument document;
  // A document with no root writes nothing at all.
  EXPECT_EQ(document.Xml(), "");
  EXPECT_TRUE(document.Root().IsEmpty());
  const auto root = GetLoonaangifte(document);
  root.SetAttribute("xmlns", kLoonaangifteNamespace);
  root.SetVersion("1.0");
  // The chain creates the whole path down to TotTeBet, giving nested elements in which a stray
  // namespace could appear.
  root.AdministratieveEenheid().TijdvakCorrectie().Add().CollectieveAangifte().SetTotTeBet(0);
  const std::string xml = document.Xml();
  // rfind starting at position 0 can only match at the very start, so this checks that the text
  // begins with the root tag.
  EXPECT_EQ(xml.rfind("<Loonaangifte xmlns=", 0), 0u) << xml;
  EXPECT_EQ(xml.find("<?xml"), std::string::npos);
  EXPECT_EQ(xml.find("xmlns", 1), xml.find("xmlns"));                // just the one on the root
  EXPECT_EQ(xml.find(':', xml.find("2011/01")), std::string::npos);  // no prefixes
}

}  // namespace
}  // namespace tavinor::return_message
