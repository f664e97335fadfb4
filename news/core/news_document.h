#pragma once
// The news document: an HTML page whose <meta name="..." content="...">
// entries carry the document properties the viewer reads, and whose named
// text and paragraph styles are CSS classes.

#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace tavinor::news {

inline constexpr const char* kVersionMarker = "*VERSION*";

struct DocumentProperties {
  QString versie;         // program version the document announces
  QString url;            // download address of the update; empty: no update
  QString last_modified;  // modification stamp, as text
  QString sha256;         // SHA-256 of the update file, hexadecimal
};

// The properties of an HTML text; a property that is absent is empty. The
// first <meta> with a name wins; names compare without regard to case.
DocumentProperties ReadProperties(const QString& html);

// The text of a document's bytes, in the character set its <meta charset>
// names; UTF-8 when it names none (or one we cannot read).
QString DecodeHtml(const QByteArray& bytes);

// A named style of the view and the CSS class a document uses for it.
struct NamedStyle {
  const char* name;       // e.g. "Heading"
  const char* css_class;  // e.g. "Heading"
  const char* css;        // the declarations
  bool paragraph;         // a paragraph style (else a text style)
};
inline constexpr NamedStyle kNamedStyles[] = {
    {"Normal text", "NormalText", "font-family: Arial;", false},
    {"Heading", "Heading", "font-family: Arial; font-weight: bold; color: blue;", false},
    {"Subheading", "Subheading", "font-family: Arial; font-weight: bold; color: navy;", false},
    {"Keywords", "Keywords", "font-family: Arial; font-style: italic; color: maroon;", false},
    {"Jump 1", "Jump1", "font-family: Arial; text-decoration: underline; color: green;", false},
    {"Jump 2", "Jump2", "font-family: Arial; text-decoration: underline; color: green;", false},
    {"Paragraph Style", "ParagraphStyle", "text-align: left;", true},
    {"Centered", "Centered", "text-align: center;", true},
};

// The style sheet of the view: the body in "Normal text", links like "Jump 1",
// and one class per named style.
QString NewsStyleSheet();

// Prepares a document for news: its style sheet, then the HTML (as
// PrepareForView gave it).
void LoadNews(QTextDocument& document, const QString& html);

// The document the viewer shows: it loads no resource it names, no file, no
// web or data address. A picture, background or style sheet named by the news
// stays away.
class NewsDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

  // A copy (to lay out for a printer) that loads nothing either.
  static std::unique_ptr<NewsDocument> CopyOf(const QTextDocument& document);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace tavinor::news
