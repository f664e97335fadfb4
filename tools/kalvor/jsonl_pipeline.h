#pragma once
// Runs JSON Lines cases in three stages, so that reading and writing do not
// hold up the object: a reader thread reads the lines and parses them, the
// calling thread (where the object lives) computes them, and a writer thread
// writes the results in the order of the lines. The stages hand over whole
// batches of lines, so they meet seldom; each batch's storage is used again.

#include <istream>
#include <ostream>

#include "tools/kalvor/case_runner.h"

namespace kalvor_client {

struct JsonLinesOutcome {
  bool all_ok = true;       // every case was computed
  bool read_failed = false; // the input could not be read to its end
};

// Lines that are empty or hold only blanks are no case; a line may end in
// CR LF. Throws what a stage threw that was not a case's failure (such as
// running out of memory), after stopping the other stages.
JsonLinesOutcome RunJsonLines(CaseRunner& runner, std::istream& in, std::ostream& out);

}  // namespace kalvor_client
