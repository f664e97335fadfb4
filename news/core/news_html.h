#pragma once
// The news HTML as the view gets it. The document comes from the network, so
// before the view sees it, it is parsed once by an HTML parser and written out
// again within limits that keep parsing and layout short: elements nested too
// deep, and tables inside tables inside tables, are flattened to their text;
// a document with too many elements or too much text is refused. Scripts,
// comments and pictures are left out (the view loads nothing besides the
// document), and the version marker is replaced in the text, once per text
// run, before the view lays anything out.

#include <QString>

namespace tavinor::news {

struct ViewLimits {
  int max_nesting = 48;         // elements inside one another; deeper ones become text
  int max_table_nesting = 4;    // tables inside tables; deeper ones become text
  int max_elements = 5000;      // more: the document is refused
  qsizetype max_text = 200000;  // characters of text; more: refused
};

struct PreparedHtml {
  bool ok = false;
  QString html;   // what the view loads
  QString error;  // why it was refused (Dutch, for the error line)
  int markers_replaced = 0;
};

// The document within the limits, with "*VERSION*" replaced by the version in
// the first place of every text run that holds it.
PreparedHtml PrepareForView(const QString& html, const QString& version, const ViewLimits& limits = {});

}  // namespace tavinor::news
