// The text form of a message document.
#include "return_message/nodes/xml_node.h"

namespace tavinor::return_message {
namespace {

constexpr size_t kIndentWidth = 2;  // blanks per nesting level
constexpr std::string_view kLineEnd = "\r\n";

// Escapes character data. Carriage returns and line feeds become character
// references, because a reader folds a raw CR or CR LF into LF and because the
// text puts one element on a line. In attribute values the quote goes too, and
// tabs, which a reader would turn into blanks there.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  size_t plain = 0;  // start of the run of characters that need no escape
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view escape;
    switch (text[i]) {
      case '&':
        escape = "&amp;";
        break;
      case '<':
        escape = "&lt;";
        break;
      case '>':
        escape = "&gt;";
        break;
      case '\r':
        escape = "&#13;";
        break;
      case '\n':
        escape = "&#10;";
        break;
      case '"':
        if (attribute) escape = "&quot;";
        break;
      case '\t':
        if (attribute) escape = "&#9;";
        break;
      default:
        break;
    }
    if (escape.empty()) continue;
    out.append(text, plain, i - plain);
    out += escape;
    plain = i + 1;
  }
  out.append(text, plain, text.size() - plain);
}

void AppendIndent(std::string& out, int depth) {
  out.append(static_cast<size_t>(depth) * kIndentWidth, ' ');
}

void AppendElement(std::string& out, const pugi::xml_node& element, int depth) {
  AppendIndent(out, depth);
  out += '<';
  out += element.name();
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    out += ' ';
    out += attribute.name();
    out += "=\"";
    AppendEscaped(out, attribute.value(), true);
    out += '"';
  }

  // The element's text; joined into `joined` only when it comes in more than
  // one piece, which the builder never makes.
  bool has_elements = false;
  int pieces = 0;
  std::string_view text;
  std::string joined;
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() == pugi::node_element) has_elements = true;
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      if (++pieces == 2) joined = text;
      if (pieces == 1) {
        text = child.value();
      } else {
        joined += child.value();
      }
    }
  }
  if (pieces > 1) text = joined;

  if (!has_elements) {
    if (text.empty()) {
      out += "/>";
    } else {
      out += '>';
      AppendEscaped(out, text, false);
      out += "</";
      out += element.name();
      out += '>';
    }
    out += kLineEnd;
    return;
  }

  // Elements with element children: each child on its own line. Text beside
  // child elements does not occur in this message; should it, it gets a line
  // of its own in its place.
  out += '>';
  out += kLineEnd;
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() == pugi::node_element) {
      AppendElement(out, child, depth + 1);
    } else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
               *child.value() != '\0') {
      AppendIndent(out, depth + 1);
      AppendEscaped(out, child.value(), false);
      out += kLineEnd;
    }
  }
  AppendIndent(out, depth);
  out += "</";
  out += element.name();
  out += '>';
  out += kLineEnd;
}

}  // namespace

std::string MessageDocument::Xml() const {
  std::string out;
  const pugi::xml_node root = tree_->document_element();
  if (root) AppendElement(out, root, 0);
  return out;
}

}  // namespace tavinor::return_message
