#pragma once
// Printing the news document.

#include <QString>

class QPrinter;
class QTextDocument;

namespace tavinor::news {

// Lays the document out for the printer and, when that gives at least one
// page, prints one copy under the job title. Returns the number of pages
// printed; 0 for an empty document (nothing is printed then).
int PrintNews(const QTextDocument& document, QPrinter& printer, const QString& job_title);

}  // namespace tavinor::news
