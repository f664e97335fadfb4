#include "news/core/news_html.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>

#include "news/core/news_document.h"

namespace tavinor::news {
namespace {

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool Named(const xmlNode* node, const char* name) {
  return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Characters of UTF-8 text.
qsizetype CharacterCount(const xmlChar* text) {
  qsizetype count = 0;
  for (; text && *text; ++text) count += (*text & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The text of a subtree, a blank between the texts of its elements so that
// flattened table cells do not run together. Without recursion: the subtree
// may be thousands of levels deep.
std::string GatherText(const xmlNode* top) {
  std::string out;
  const xmlNode* node = top->children;
  while (node && node != top) {
    if (node->type == XML_TEXT_NODE && node->content) out += reinterpret_cast<const char*>(node->content);
    const bool enter = node->type == XML_ELEMENT_NODE && node->children && !Named(node, "script") &&
                       !Named(node, "style");
    if (enter) {
      node = node->children;
      continue;
    }
    // Onwards: the next sibling, else up until a parent has one.
    while (node != top && !node->next) {
      node = node->parent;
      if (node != top && !out.empty() && out.back() != ' ') out += ' ';
    }
    if (node == top) break;
    if (node->type == XML_ELEMENT_NODE && !out.empty() && out.back() != ' ') out += ' ';
    node = node->next;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void Remove(xmlNode* node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

// Puts text in the place of the node; returns the text node (none for no text).
xmlNode* ReplaceByText(xmlNode* node, const std::string& text) {
  if (text.empty()) {
    Remove(node);
    return nullptr;
  }
  xmlNode* replacement = xmlNewDocText(node->doc, reinterpret_cast<const xmlChar*>(text.c_str()));
  xmlReplaceNode(node, replacement);
  xmlFreeNode(node);
  return replacement;
}

class Preparation {
 public:
  Preparation(const ViewLimits& limits, const QString& version)
      : limits_(limits), version_(version.toStdString()) {}

  // Walks the children of the node, which sits at the given depths.
  void Walk(xmlNode* node, int depth, int tables) {
    for (xmlNode* child = node->children; child;) {
      xmlNode* next = child->next;
      switch (child->type) {
        case XML_ELEMENT_NODE:
          Element(child, depth + 1, tables + (Named(child, "table") ? 1 : 0));
          break;
        case XML_TEXT_NODE:
          Text(child);
          break;
        default:  // comments, processing instructions, raw sections: nothing to show
          Remove(child);
      }
      child = next;
    }
  }

  int elements() const { return elements_; }
  qsizetype text() const { return text_; }
  int markers() const { return markers_; }

 private:
  void Element(xmlNode* element, int depth, int tables) {
    if (Named(element, "script")) return Remove(element);
    if (Named(element, "img")) {
      // No pictures: what the picture says in words stays.
      xmlChar* alt = xmlGetProp(element, reinterpret_cast<const xmlChar*>("alt"));
      const std::string text = alt ? reinterpret_cast<const char*>(alt) : "";
      xmlFree(alt);
      if (xmlNode* words = ReplaceByText(element, text)) Text(words);
      return;
    }
    if (Named(element, "style")) {
      // A style sheet is raw text to the parser; one with markup in it could
      // be read as elements by the view.
      xmlChar* css = xmlNodeGetContent(element);
      const bool markup = css && std::strchr(reinterpret_cast<const char*>(css), '<');
      text_ += CharacterCount(css);
      xmlFree(css);
      if (markup) Remove(element);
      return;
    }
    if (depth > limits_.max_nesting || tables > limits_.max_table_nesting) {
      if (xmlNode* flat = ReplaceByText(element, GatherText(element))) Text(flat);
      return;
    }
    ++elements_;
    Walk(element, depth, tables);
  }

  // ReplaceVersionMarker: the first "*VERSION*" of a text run.
  void Text(xmlNode* node) {
    if (!node->content) return;
    text_ += CharacterCount(node->content);
    std::string text(reinterpret_cast<const char*>(node->content));
    const auto at = text.find(kVersionMarker);
    if (at == std::string::npos) return;
    text.replace(at, std::strlen(kVersionMarker), version_);
    xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(text.c_str()));
    ++markers_;
  }

  const ViewLimits& limits_;
  const std::string version_;
  int elements_ = 0;
  qsizetype text_ = 0;
  int markers_ = 0;
};

QString TooManyElements(const ViewLimits& limits) {
  return QStringLiteral("Het nieuws is te groot om te tonen (meer dan %1 elementen).").arg(limits.max_elements);
}

QString Serialise(xmlDoc* doc) {
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
  // No encoder: everything outside ASCII is written as a character reference,
  // whatever character set the document names.
  xmlOutputBuffer* out = xmlOutputBufferCreateBuffer(buffer.get(), nullptr);
  if (!buffer || !out) return QString();
  htmlDocContentDumpFormatOutput(out, doc, nullptr, 0);
  xmlOutputBufferClose(out);
  return QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                           xmlBufferLength(buffer.get()));
}

}  // namespace

PreparedHtml PrepareForView(const QString& html, const QString& version, const ViewLimits& limits) {
  PreparedHtml prepared;
  const QByteArray utf8 = html.toUtf8();
  if (utf8.trimmed().isEmpty()) {
    prepared.ok = true;
    return prepared;
  }
  // Every element begins with a "<": more of them than elements allowed (with
  // room for end tags) and the document is refused before it is parsed.
  if (utf8.count('<') > 4 * qsizetype{limits.max_elements}) {
    prepared.error = TooManyElements(limits);
    return prepared;
  }
  // No depth limit in the parser: deep nesting is flattened here, not cut off.
  Doc doc(htmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                             XML_PARSE_HUGE),
          &xmlFreeDoc);
  if (!doc) {
    prepared.error = QStringLiteral("Het nieuws kon niet gelezen worden.");
    return prepared;
  }
  Preparation preparation(limits, version);
  // A document begins like a node: the walk starts at its children (the
  // document type, which goes, and <html>).
  preparation.Walk(reinterpret_cast<xmlNode*>(doc.get()), 0, 0);
  if (preparation.elements() > limits.max_elements) {
    prepared.error = TooManyElements(limits);
    return prepared;
  }
  if (preparation.text() > limits.max_text) {
    prepared.error =
        QStringLiteral("Het nieuws is te groot om te tonen (meer dan %1 tekens).").arg(limits.max_text);
    return prepared;
  }
  prepared.ok = true;
  prepared.html = Serialise(doc.get()).trimmed();  // a line break after </html> would show as a blank
  prepared.markers_replaced = preparation.markers();
  return prepared;
}

}  // namespace tavinor::news
