// Replacing the version marker in a news document and laying it out: the time
// for four times as many markers against the time for the base count, in the
// same run. One pass over the text grows in step with the markers (ratio about
// 4, goal at most 6); laying the document out again after each replacement
// would grow with their square (ratio 16).
//
//   news_marker_bench [MARKERS] [ROUNDS]    (default 1000, 3)

#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "news/core/news_document.h"
#include "news/core/news_html.h"

namespace {

using namespace tavinor::news;

// Best of the rounds, in seconds: prepare, load and lay out a document with
// that many markers, each in a text run of its own.
double Seconds(int markers, int rounds) {
  const QString html =
      QStringLiteral("<p>") + QStringLiteral("<b>*VERSION*</b> ").repeated(markers) + QStringLiteral("</p>");
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const PreparedHtml prepared = PrepareForView(html, QStringLiteral("2012.1.0"));
    NewsDocument document;
    LoadNews(document, prepared.html);
    document.size();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (prepared.markers_replaced != markers) {
      std::fprintf(stderr, "FAILED: %d of %d markers replaced\n", prepared.markers_replaced, markers);
      std::exit(1);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int markers = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const double base = Seconds(markers, rounds);
  const double four = Seconds(4 * markers, rounds);
  std::printf("%d markers: %.1f ms; %d markers: %.1f ms\n", markers, base * 1000, 4 * markers, four * 1000);
  std::printf("four times the markers: %.1f times the time (goal at most 6; a square law gives 16)\n",
              four / base);
  return 0;
}
