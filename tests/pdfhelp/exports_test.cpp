// The export table: the entries of scrivel.h and nothing else.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "pdfhelp/scrivel.h"
#include "tests/pdfhelp/test_support.h"

namespace tavinor::pdfhelp::testing {
namespace {

// nm -D --defined-only prints three fields per symbol: address, kind and name. Comparing sets
// catches both an extra export and a missing one.
TEST(Exports, OnlyTheEntriesOfTheHeaderAreExported) {
  if (!HaveTool("nm")) GTEST_SKIP() << "nm is not installed";
  std::istringstream listing(RunCommand("nm -D --defined-only " + Quote(PDFHELP_LIBRARY)));
  std::set<std::string> names;
  std::string address, kind, name;
  while (listing >> address >> kind >> name) names.insert(name);
  const std::set<std::string> expected = {"getVersion",  "getPar",      "?getPar@@YAHH@Z",   "base64",
                                          "mkPDFString", "dobmp",       "ww",                "computeKeys",
                                          "encryptPDFContent", "encryptFile", "getFParam", "fontsub"};
  EXPECT_EQ(names, expected);
}

TEST(Exports, DecoratedGetParIsTheSameFunction) {
  void* library = dlopen(PDFHELP_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  // The decorated name is looked up in the loaded library and called with the same argument as
  // getPar, so both names have to give the same result.
  auto* decorated = reinterpret_cast<int (*)(int)>(dlsym(library, "?getPar@@YAHH@Z"));
  ASSERT_NE(decorated, nullptr);
  EXPECT_EQ(decorated(5), getPar(5));
  dlclose(library);
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing
