/*
 * Reads the properties and character set of a news page and loads it into a text document that
 * fetches nothing. ReadProperties scans the raw text for <meta> tags with a small tag reader,
 * whose attribute values pass through DecodeEntities. DecodeHtml chooses the decoder for the
 * bytes. LoadNews sets the style sheet from NewsStyleSheet before the HTML so the classes apply.
 * NewsDocument refuses every resource, and CopyOf rebuilds a document of that same type.
 */
#include "news/core/news_document.h"

#include <QStringConverter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <iterator>
#include <optional>

#include <vector>

namespace tavinor::news {
namespace {

// Replaces the character references a <meta> content may hold.
QString DecodeEntities(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      out += text[i];
      continue;
    }
    const qsizetype end = text.indexOf(u';', i);
    // The ";" must lie within ten characters of the "&"; otherwise, as with an unknown name, only
    // the "&" is copied and scanning goes on with the next character.
    if (end < 0 || end - i > 10) {
      out += text[i];
      continue;
    }
    const QString name = text.mid(i + 1, end - i - 1);
    QString replacement;
    if (name == u"amp") replacement = QStringLiteral("&");
    else if (name == u"lt") replacement = QStringLiteral("<");
    else if (name == u"gt") replacement = QStringLiteral(">");
    else if (name == u"quot") replacement = QStringLiteral("\"");
    else if (name == u"apos") replacement = QStringLiteral("'");
    else if (name.startsWith(u'#')) {
      bool ok = false;
      const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                            ? name.mid(2).toUInt(&ok, 16)
                            : name.mid(1).toUInt(&ok, 10);
      // Zero and values above the last Unicode code point give no replacement, so "&#0;" stays as
      // written, while "&#x41;" reads 0x41 and becomes "A".
      if (ok && code > 0 && code <= 0x10FFFF) replacement = QString::fromUcs4(
          reinterpret_cast<const char32_t*>(&code), 1);
    }
    if (replacement.isNull()) {
      out += text[i];
      continue;
    }
    out += replacement;
    i = end;
  }
  return out;
}

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// The attributes of one tag, read from just after its name up to its ">".
// `at` ends after the tag. Every read is bounded by the text.
std::vector<std::pair<QString, QString>> ReadAttributes(const QString& html, qsizetype& at) {
  std::vector<std::pair<QString, QString>> attributes;
  const qsizetype size = html.size();
  while (at < size) {
    while (at < size && (IsSpace(html[at]) || html[at] == u'/')) ++at;
    if (at >= size) break;
    if (html[at] == u'>') {
      ++at;
      break;
    }
    const qsizetype name_start = at;
    while (at < size && !IsSpace(html[at]) && html[at] != u'=' && html[at] != u'>' && html[at] != u'/') ++at;
    const QString name = html.mid(name_start, at - name_start).toLower();
    while (at < size && IsSpace(html[at])) ++at;
    QString value;
    if (at < size && html[at] == u'=') {
      ++at;
      while (at < size && IsSpace(html[at])) ++at;
      if (at < size && (html[at] == u'"' || html[at] == u'\'')) {
        const QChar quote = html[at++];
        const qsizetype close = html.indexOf(quote, at);
        const qsizetype value_end = close < 0 ? size : close;
        value = html.mid(at, value_end - at);
        // An unclosed quote takes the value up to the end of the text and ends the scan.
        at = close < 0 ? size : close + 1;
      } else {
        const qsizetype value_start = at;
        while (at < size && !IsSpace(html[at]) && html[at] != u'>') ++at;
        value = html.mid(value_start, at - value_start);
      }
    }
    // A value with no name before it, as in ="x", is read to get past it and then dropped.
    if (name.isEmpty()) {
      ++at;  // a stray character: step over it
      continue;
    }
    attributes.emplace_back(name, DecodeEntities(value));
  }
  return attributes;
}

}  // namespace

DocumentProperties ReadProperties(const QString& html) {
  DocumentProperties properties;
  // One flag for each entry of fields below, in the same order, so only the first <meta> with a
  // given name sets that property.
  bool seen[4] = {};
  qsizetype at = 0;
  while ((at = html.indexOf(u"<meta", at, Qt::CaseInsensitive)) >= 0) {
    at += 5;
    // The character after "<meta" must end the tag name, so "<metadata" is passed over.
    if (at < html.size() && !IsSpace(html[at]) && html[at] != u'/' && html[at] != u'>') continue;
    QString name;
    QString content;
    for (const auto& [key, value] : ReadAttributes(html, at)) {
      if (key == u"name") name = value.trimmed();
      else if (key == u"content") content = value;
    }
    const struct {
      const char16_t* name;
      QString* field;
    } fields[] = {{u"Versie", &properties.versie},
                  {u"Url", &properties.url},
                  {u"LastModified", &properties.last_modified},
                  {u"Sha256", &properties.sha256}};
    for (size_t i = 0; i < std::size(fields); ++i) {
      if (!seen[i] && name.compare(QStringView(fields[i].name), Qt::CaseInsensitive) == 0) {
        *fields[i].field = content.trimmed();
        seen[i] = true;
      }
    }
  }
  return properties;
}

QString DecodeHtml(const QByteArray& bytes) {
  std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForHtml(bytes);
  const QByteArray head = bytes.left(1024).toLower();
  // The Encoding enum has no Windows-1252 entry, so a page naming it within its first 1024 bytes,
  // quoted or not, is read as Latin-1 instead of falling back to UTF-8.
  if (head.contains("charset=windows-1252") || head.contains("charset=\"windows-1252\"")) {
    encoding = QStringConverter::Latin1;  // near enough for the letters news uses
  }
  QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
  return decoder.decode(bytes);
}

QString NewsStyleSheet() {
  QString css = QStringLiteral("body { font-family: Arial; }\na { font-family: Arial; text-decoration: underline; color: green; }\n");
  for (const NamedStyle& style : kNamedStyles) {
    css += QStringLiteral(".") + QString::fromLatin1(style.css_class) + QStringLiteral(" { ") + QString::fromLatin1(style.css) +
           QStringLiteral(" }\n");
  }
  return css;
}

void LoadNews(QTextDocument& document, const QString& html) {
  // The default style sheet affects only HTML loaded after it, so it has to be set before setHtml.
  document.setDefaultStyleSheet(NewsStyleSheet());
  document.setHtml(html);
}

std::unique_ptr<NewsDocument> NewsDocument::CopyOf(const QTextDocument& document) {
  // As QTextDocument::clone copies, into a document of this kind.
  auto copy = std::make_unique<NewsDocument>();
  copy->setDefaultStyleSheet(document.defaultStyleSheet());
  copy->setDefaultFont(document.defaultFont());
  copy->setDefaultTextOption(document.defaultTextOption());
  copy->setIndentWidth(document.indentWidth());
  // The fragment brings the text and its formats but not the document settings or the root frame
  // format, which are copied one at a time around it.
  if (!document.isEmpty()) QTextCursor(copy.get()).insertFragment(QTextDocumentFragment(&document));
  copy->rootFrame()->setFrameFormat(document.rootFrame()->frameFormat());
  return copy;
}

// Returning an empty QVariant for every type and name leaves each picture, style sheet or other
// resource the HTML names unloaded.
QVariant NewsDocument::loadResource(int, const QUrl&) { return QVariant(); }

}  // namespace tavinor::news
