// The viewer's rules without a window or a network: versions, the daily
// check, addresses, the speed display, the document's properties and the
// version marker, the update check, the settings file.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrlQuery>

#include "news/core/crash_settings.h"
#include "news/core/daily_check.h"
#include "news/core/news_address.h"
#include "news/core/news_document.h"
#include "news/core/news_html.h"
#include "news/core/news_settings.h"
#include "news/core/program_version.h"
#include "news/core/system_services.h"
#include "news/core/transfer_rate.h"
#include "news/core/update_verification.h"
#include "news/window/form_updates_en_nieuws.h"
#include "platform/random/random_source.h"
#include "platform/ui/message_service.h"

#include <stdexcept>

namespace tavinor::news {
namespace {

// The cases show that the version is the text before the last dot: "2012.1.0.17" gives "2012.1.0",
// "1." gives "1", and "2012", which has no dot, gives an empty string.
TEST(news_Rules, ProgramVersionDropsTheLastNumber) {
  const struct {
    const char* file_version;
    const char* expected;
  } cases[] = {{"2006.1.0.0", "2006.1.0"}, {"2012.1.0.17", "2012.1.0"}, {"1.", "1"},
               {"2012", ""},               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_version);
    EXPECT_EQ(GetProgramVersion(QString::fromLatin1(c.file_version)), QString::fromLatin1(c.expected));
  }
  // The running program's file version has four numbers.
  EXPECT_EQ(ProgramFileVersion().count(u'.'), 3);
}

// An update is offered when the versions differ in either direction and the url is not empty.
TEST(news_Rules, UpdateIsOfferedOnlyForAnotherVersionWithAnAddress) {
  const struct {
    const char* versie;
    const char* url;
    bool offered;
  } cases[] = {{"2012.1.0", "https://x/u.exe", false},  // same version, address given
               {"2012.2.0", "", false},                 // other version, no address
               {"2012.2.0", "https://x/u.exe", true},
               {"2011.9.0", "https://x/u.exe", true},   // lower counts as well
               {"2012.1.0", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.versie) + " " + c.url);
    DocumentProperties properties;
    properties.versie = QString::fromLatin1(c.versie);
    properties.url = QString::fromLatin1(c.url);
    EXPECT_EQ(IsUpdateAvailable(QStringLiteral("2012.1.0"), properties), c.offered);
  }
}

// The news is due on any day other than the stored one, earlier days included. ParseDayNumber
// trims spaces, and it returns kNeverChecked for text that is not a number or for empty text.
TEST(news_Rules, NewsIsDueOnAnyOtherDay) {
  EXPECT_TRUE(IsNewsDue(41000, kNeverChecked));
  EXPECT_FALSE(IsNewsDue(41000, 41000));
  EXPECT_TRUE(IsNewsDue(41001, 41000));
  EXPECT_TRUE(IsNewsDue(41000, 50000));  // a clock that once ran ahead
  EXPECT_EQ(ParseDayNumber(QStringLiteral(" 41000 ")), 41000);
  EXPECT_EQ(ParseDayNumber(QStringLiteral("gisteren")), kNeverChecked);
  EXPECT_EQ(ParseDayNumber(QString()), kNeverChecked);
}

// NormaliseStamp turns each occurrence of the first separator into the second one, and with an
// empty first separator it changes nothing. IsNewerStamp compares strings, so "9" is newer than
// "10" because '9' sorts after '1', and any stamp is newer than an empty one.
TEST(news_Rules, StampSeparatorsAndOrder) {
  const QString dot = QStringLiteral("."), comma = QStringLiteral(",");
  EXPECT_EQ(NormaliseStamp(QStringLiteral("40123.5"), dot, comma), QStringLiteral("40123,5"));
  EXPECT_EQ(NormaliseStamp(QStringLiteral("1.234.5"), dot, comma), QStringLiteral("1,234,5"));
  EXPECT_EQ(NormaliseStamp(QStringLiteral("40123,5"), dot, comma), QStringLiteral("40123,5"));
  EXPECT_EQ(NormaliseStamp(QStringLiteral("40123.5"), QString(), comma), QStringLiteral("40123.5"));
  EXPECT_TRUE(IsNewerStamp(QStringLiteral("2012-02-01"), QString()));
  EXPECT_TRUE(IsNewerStamp(QStringLiteral("2012-02-01"), QStringLiteral("2012-01-31")));
  EXPECT_FALSE(IsNewerStamp(QStringLiteral("2012-02-01"), QStringLiteral("2012-02-01")));
  EXPECT_FALSE(IsNewerStamp(QStringLiteral("2012-01-01"), QStringLiteral("2012-02-01")));
  EXPECT_TRUE(IsNewerStamp(QStringLiteral("9"), QStringLiteral("10")));  // characters, not numbers
}

// With the same seed, the id repeats, so the two addresses can be compared. A trailing slash on
// the base makes no difference, and the product code is upper-cased in the path.
TEST(news_Rules, NewsAddressCarriesProductAndAFreshNumber) {
  random::FixedSeed seed(7);
  const QUrl first = NewsAddress(QStringLiteral("https://nieuws.example.nl/"), QStringLiteral("tav2012"));
  EXPECT_EQ(first.toString(QUrl::RemoveQuery), QStringLiteral("https://nieuws.example.nl/quarel/TAV2012.html"));
  bool ok = false;
  const int id = QUrlQuery(first).queryItemValue(QStringLiteral("id")).toInt(&ok);
  EXPECT_TRUE(ok);
  EXPECT_GE(id, 0);
  EXPECT_LE(id, 99999);
  random::FixedSeed again(7);
  EXPECT_EQ(NewsAddress(QStringLiteral("https://nieuws.example.nl"), QStringLiteral("TAV2012")), first);
}

TEST(news_Rules, FilesOfTheProduct) {
  EXPECT_EQ(CachedDocumentPath(QStringLiteral("/tmp"), QStringLiteral("TAV2012")), QStringLiteral("/tmp/TAV2012.html"));
  EXPECT_EQ(ShippedDocumentPath(QStringLiteral("/opt/t"), QStringLiteral("TAV2012")),
            QStringLiteral("/opt/t/TAV2012.html"));
  // The cases show that UpdateFileName keeps a short extension of the last path segment and
  // ignores the query. No extension, an encoded slash or a long suffix leaves the bare name.
  const struct {
    const char* url;
    const char* name;
  } cases[] = {{"https://x.nl/d/setup.deb", "UpdateTAV2012.deb"},
               {"https://x.nl/d/Setup.exe?v=2", "UpdateTAV2012.exe"},
               {"https://x.nl/get", "UpdateTAV2012"},
               {"https://x.nl/a.sh%2F..%2Fevil", "UpdateTAV2012"},
               {"https://x.nl/a.verylongsuffix", "UpdateTAV2012"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UpdateFileName(QStringLiteral("TAV2012"), QUrl(QString::fromLatin1(c.url))),
              QString::fromLatin1(c.name));
  }
}

// The folder made under root has no group or other permissions at all.
TEST(news_Rules, UserTempFolderIsPrivate) {
  QTemporaryDir root;
  const QString folder = UserTempFolder(root.path());
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  // An existing folder left open is closed; the same folder comes back.
  QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::WriteOther);
  // Asking again for a folder that was opened up gives the same path and takes away the added
  // permissions.
  EXPECT_EQ(UserTempFolder(root.path()), folder);
  EXPECT_FALSE(QFile::permissions(folder).testFlag(QFileDevice::WriteOther));

  // A link planted in its place is refused, as is a file.
  QTemporaryDir other_root;
  QTemporaryDir elsewhere;
  const QString planted = other_root.path() + QStringLiteral("/") + QFileInfo(folder).fileName();
  // A link planted under the folder's name in another root makes the call return an empty string
  // instead of following it. An empty root gives an empty string as well.
  ASSERT_TRUE(QFile::link(elsewhere.path(), planted));
  EXPECT_TRUE(UserTempFolder(other_root.path()).isEmpty());
  EXPECT_TRUE(UserTempFolder(QString()).isEmpty());

  // Loopback addresses, given by number or by name, count as connected.
  EXPECT_TRUE(HasConnectionTo(QUrl(QStringLiteral("http://127.0.0.1:8080/"))));
  EXPECT_TRUE(HasConnectionTo(QUrl(QStringLiteral("http://localhost/"))));
}

// The units step at 1024 and at 1048576. For example, 1030/1024 ≈ 1.006 shows as 1.01 Kb/s,
// 1024000 is still below 1048576 and shows as 1000.0 Kb/s, and 1234567/1048576 ≈ 1.177 shows as
// 1.18 Mb/s. A second decimal appears only when it is not zero.
TEST(news_Rules, SpeedDisplay) {
  const struct {
    double bytes_per_second;
    const char* caption;
  } cases[] = {{0, "0.0 b/s"},          {999, "999.0 b/s"},       {1000, "1000.0 b/s"},
               {1536, "1.5 Kb/s"},      {1030, "1.01 Kb/s"},      {2048, "2.0 Kb/s"},
               {1234567, "1.18 Mb/s"},  {1024000, "1000.0 Kb/s"}, {5.5 * 1048576, "5.5 Mb/s"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes_per_second);
    EXPECT_EQ(RateCaption(c.bytes_per_second), QString::fromLatin1(c.caption));
  }
}

TEST(news_Document, PropertiesFromMetaEntries) {
  const QString html = QStringLiteral(
      "<html><head><META NAME='versie' CONTENT='2012.2.0'>"
      "<meta content=\"https://x.nl/a?b=1&amp;c=2\" name=\"Url\" />"
      "<meta name=LastModified content=40123.5>"
      "<meta name=\"Versie\" content=\"later\">"
      "<metadata name=\"Sha256\" content=\"no\">"
      "<meta name=\"Sha256\" content=\" ABCDEF \">"
      "</head><body>x</body></html>");
  // The cases show that tag and attribute names match in any case and attribute order, values may
  // be single-quoted, double-quoted or bare, entities are decoded and spaces trimmed, the first
  // Versie wins over the later one, and metadata is not meta.
  const DocumentProperties properties = ReadProperties(html);
  EXPECT_EQ(properties.versie, QStringLiteral("2012.2.0"));
  EXPECT_EQ(properties.url, QStringLiteral("https://x.nl/a?b=1&c=2"));
  EXPECT_EQ(properties.last_modified, QStringLiteral("40123.5"));
  EXPECT_EQ(properties.sha256, QStringLiteral("ABCDEF"));

  // Broken markup ends the reading, never the program.
  for (const char* broken : {"<meta name=\"Url\" content=\"https://x", "<meta", "<meta name=", "<meta =x>"}) {
    SCOPED_TRACE(broken);
    EXPECT_TRUE(ReadProperties(QString::fromLatin1(broken)).versie.isEmpty());
  }
  EXPECT_TRUE(ReadProperties(QStringLiteral("<p>geen eigenschappen</p>")).url.isEmpty());
}

TEST(news_Document, CharacterSetOfTheBytes) {
  // A declared charset decides the decoding; with none, the bytes are read as UTF-8.
  EXPECT_EQ(DecodeHtml(QByteArray("<meta charset=\"utf-8\">caf\xc3\xa9")), QStringLiteral("<meta charset=\"utf-8\">café"));
  EXPECT_EQ(DecodeHtml(QByteArray("<meta charset=windows-1252>caf\xe9")), QStringLiteral("<meta charset=windows-1252>café"));
  EXPECT_EQ(DecodeHtml(QByteArray("caf\xc3\xa9")), QStringLiteral("café"));
}

TEST(news_Document, VersionMarkerOncePerTextRun) {
  const PreparedHtml prepared = PrepareForView(
      QStringLiteral("<p>Versie *VERSION* en *VERSION*</p>"
                     "<p><b>*VERSION*</b> <a href=\"https://x.nl/?a=1&amp;b=2\">link *VERSION*</a></p>"),
      QStringLiteral("2012.1.0"));
  ASSERT_TRUE(prepared.ok);
  // The first paragraph is one text run, so only its first marker is replaced; the bold run and
  // the link run each get one, which makes 3.
  EXPECT_EQ(prepared.markers_replaced, 3);
  QTextDocument document;
  LoadNews(document, prepared.html);
  EXPECT_EQ(document.toPlainText().toStdString(), "Versie 2012.1.0 en *VERSION*\n2012.1.0 link 2012.1.0");
  // The link keeps its target.
  EXPECT_NE(document.toHtml().indexOf(QStringLiteral("href=\"https://x.nl/?a=1&amp;b=2\"")), -1);
}

TEST(news_Document, PreparedForTheViewWithinLimits) {
  auto nested = [](const QString& open, const QString& close, int times) {
    return open.repeated(times) + QStringLiteral("diep") + close.repeated(times);
  };
  const struct {
    const char* name;
    QString html;
    QString text;  // what the view shows
  } cases[] = {
      {"letters and references", QStringLiteral("<p>caf&eacute; &euro; \u4e2d &#x2192; a&amp;b &lt;x&gt;</p>"),
       QStringLiteral("café € \u4e2d \u2192 a&b <x>")},
      {"deep nesting becomes text", nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 5000),
       QStringLiteral("diep")},
      {"nesting past the limit becomes text",
       nested(QStringLiteral("<span><i>"), QStringLiteral("</i></span>"), 100), QStringLiteral("diep")},
      {"tables inside tables become text",
       nested(QStringLiteral("<table><tr><td>a</td><td>"), QStringLiteral("</td></tr></table>"), 20),
       QString()},
      {"scripts, comments and pictures go",
       QStringLiteral("<p>a<script>x<y</script><!-- c --><img src=\"file:///dev/zero\" alt=\"logo\">"
                      "<img src=\"x.png\">b</p><style>p{color:red}</style><style>p{}</style><p><b>c</b></p>"),
       QStringLiteral("alogob\nc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedHtml prepared = PrepareForView(c.html, QStringLiteral("2012.1.0"));
    ASSERT_TRUE(prepared.ok) << prepared.error.toStdString();
    EXPECT_FALSE(prepared.html.contains(QStringLiteral("<script")));
    EXPECT_FALSE(prepared.html.contains(QStringLiteral("<img")));
    QTextDocument document;
    LoadNews(document, prepared.html);
    if (!c.text.isNull()) {
      EXPECT_EQ(document.toPlainText().trimmed().toStdString(), c.text.toStdString());
    }
  }
  // Twenty tables deep: the first four stay tables, the rest is their text.
  const PreparedHtml tables = PrepareForView(
      nested(QStringLiteral("<table><tr><td>a</td><td>"), QStringLiteral("</td></tr></table>"), 20), {});
  EXPECT_EQ(tables.html.count(QStringLiteral("<table")), 4);
  EXPECT_TRUE(tables.html.contains(QStringLiteral("a a a a")));
  EXPECT_TRUE(tables.html.contains(QStringLiteral("diep")));

  const struct {
    const char* name;
    QString html;
    const char* error;
  } refused[] = {
      {"too many elements", QStringLiteral("<p>x").repeated(6000),
       "Het nieuws is te groot om te tonen (meer dan 5000 elementen)."},
      {"too many tags to parse", QStringLiteral("<div>").repeated(100000),
       "Het nieuws is te groot om te tonen (meer dan 5000 elementen)."},
      {"too much text", QStringLiteral("<p>") + QString(300000, u'x') + QStringLiteral("</p>"),
       "Het nieuws is te groot om te tonen (meer dan 200000 tekens)."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const PreparedHtml prepared = PrepareForView(c.html, {});
    EXPECT_FALSE(prepared.ok);
    EXPECT_EQ(prepared.error, QString::fromLatin1(c.error));
  }
  // An empty document is accepted.
  EXPECT_TRUE(PrepareForView(QString(), {}).ok);
}

TEST(news_Document, NamedStylesAreClasses) {
  const QString css = NewsStyleSheet();
  for (const NamedStyle& style : kNamedStyles) {
    SCOPED_TRACE(style.name);
    // Each named style's class must appear in the style sheet as a dot, the class name and a
    // space.
    EXPECT_NE(css.indexOf(u'.' + QString::fromLatin1(style.css_class) + u' '), -1);
  }
  QTextDocument document;
  LoadNews(document, QStringLiteral("<p class=\"Heading\">Kop</p><p class=\"Keywords\">woord</p>"));
  const QTextCharFormat heading = document.begin().begin().fragment().charFormat();
  // The two paragraphs show that the sheet is applied when loading: Heading is blue and bold,
  // Keywords is italic and dark red.
  EXPECT_EQ(heading.foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(heading.fontWeight(), QFont::Bold);
  const QTextCharFormat keywords = document.begin().next().begin().fragment().charFormat();
  EXPECT_TRUE(keywords.fontItalic());
  EXPECT_EQ(keywords.foreground().color(), QColor(0x80, 0, 0));
}

TEST(news_Update, RunsOnlyOverHttpsWithTheRightDigest) {
  const QByteArray update("#!/bin/sh\necho update\n");
  const QString digest = Sha256Hex(update);
  EXPECT_EQ(digest.size(), 64);
  const QUrl https(QStringLiteral("https://x.nl/u.sh")), http(QStringLiteral("http://x.nl/u.sh"));
  EXPECT_TRUE(IsVerifiedUpdate(https, update, digest));
  // The digest is compared without regard to case or surrounding whitespace.
  EXPECT_TRUE(IsVerifiedUpdate(https, update, u' ' + digest.toUpper() + u'\n'));
  // An HTTP address fails even with the right digest; a changed body, an empty digest or a digest
  // one character short fails as well.
  EXPECT_FALSE(IsVerifiedUpdate(http, update, digest));
  EXPECT_FALSE(IsVerifiedUpdate(https, update + "x", digest));
  EXPECT_FALSE(IsVerifiedUpdate(https, update, QString()));
  EXPECT_FALSE(IsVerifiedUpdate(https, update, digest.left(63)));
}

TEST(news_Settings, DefaultsRoundTripAndTheKeyPath) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("morvel.ini"));
  {
    NewsSettings settings(file);
    // Before anything is written, the defaults apply: day 2, an empty stamp and HTTPS servers.
    EXPECT_EQ(settings.lastWebCheck(), 2);
    EXPECT_EQ(settings.lastWebModified(), QString());
    EXPECT_EQ(settings.newsServer(), QStringLiteral("https://www.quarel.nl"));
    EXPECT_TRUE(settings.crashServer().startsWith(QStringLiteral("https://")));
    settings.setLastWebCheck(41000);
    settings.setLastWebModified(QStringLiteral("40123,5"));
  }
  QSettings raw(file, QSettings::IniFormat);
  const QString key = QStringLiteral("Software/Quarel Tavinor Updates en Nieuws/instellingen/");
  // Values are stored as text under the key prefix.
  EXPECT_EQ(raw.value(key + QStringLiteral("LastWebCheckInt")).toString(), QStringLiteral("41000"));
  EXPECT_EQ(raw.value(key + QStringLiteral("LastWebModified")).toString(), QStringLiteral("40123,5"));
  raw.setValue(key + QStringLiteral("LastWebCheckInt"), QStringLiteral("rommel"));
  raw.sync();
  // A stored day that is not a number reads back as the default 2.
  EXPECT_EQ(NewsSettings(file).lastWebCheck(), 2);
}

// Its type is one the policy treats as a simple message, as the test below expects.
struct ElementInvalidSofiNummer : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(news_Crash, PolicyFromTheSettings) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("morvel.ini"));
  QSettings(file, QSettings::IniFormat)
      .setValue(QStringLiteral("Software/Quarel Tavinor Updates en Nieuws/instellingen/CrashServer"),
                QStringLiteral("https://crash.example.nl"));
  const crashreport::Policy policy =
      CrashPolicy(NewsSettings(file), "/opt/tavinor/bin/morvel", "2012.1.0.0");
  EXPECT_EQ(policy.server_base, "https://crash.example.nl");
  EXPECT_EQ(policy.caption, "Quarel Tavinor Updates en Nieuws");
  // The policy lists five exception classes that get only a simple message.
  EXPECT_EQ(policy.simple_message_classes.size(), 5u);
  const crashreport::Report report{"morvel", "x", "y", ""};
  // The program code is the executable's name in upper case.
  EXPECT_EQ(crashreport::FieldsFor(report, policy.executable_name, policy.file_version).progcode, "MORVEL");

  // A listed class: the simple message, nothing written or sent.
  ui::RecordingHandler messages;
  crashreport::ScopedPolicy installed(policy);
  const crashreport::Handling handling =
      crashreport::Handle(std::make_exception_ptr(ElementInvalidSofiNummer("Ongeldig sofinummer")));
  EXPECT_TRUE(handling.simple_message);
  EXPECT_FALSE(handling.upload.has_value());
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"Ongeldig sofinummer"});
}

TEST(news_Rules, ColourValuesAreBlueGreenRed) {
  // The value is read as 0x00BBGGRR, so 0x00804000 gives red 0x00 = 0, green 0x40 = 64 and blue
  // 0x80 = 128.
  EXPECT_EQ(ColourFromValue(0x00804000), QColor(0, 64, 128));
  EXPECT_EQ(ColourFromValue(0x00F5EFE5), QColor(229, 239, 245));
}

}  // namespace
}  // namespace tavinor::news
