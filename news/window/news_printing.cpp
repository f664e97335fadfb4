/*
 * Prints the news document from a private copy laid out for the printer; that copy's page count
 * decides whether anything is printed.
 */
#include "news/window/news_printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

#include "news/core/news_document.h"

namespace tavinor::news {

int PrintNews(const QTextDocument& document, QPrinter& printer, const QString& job_title) {
  if (document.isEmpty()) return 0;
  // A copy that loads no more than the view does.
  std::unique_ptr<QTextDocument> laid_out = NewsDocument::CopyOf(document);
  // Measuring with the printer and paging at its printable area in device pixels makes pageCount
  // match the pages print produces.
  laid_out->documentLayout()->setPaintDevice(&printer);
  laid_out->setPageSize(printer.pageLayout().paintRectPixels(printer.resolution()).size());
  const int pages = laid_out->pageCount();
  if (pages < 1) return 0;
  printer.setDocName(job_title);
  printer.setCopyCount(1);
  laid_out->print(&printer);
  return pages;
}

}  // namespace tavinor::news
