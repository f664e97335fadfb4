#pragma once
// Base64 encoding of a whole file into a text file of 72-character lines.

#include <string>

namespace tavinor::pdfhelp {

enum class Base64Result { Done, InputNotOpened, OutputNotCreated };

// Writes the Base64 text of the input file (CR LF after every 72 characters
// and after the last group; an empty input gives one CR LF). Throws
// Failure(-1) when reading or writing fails half way.
Base64Result EncodeFileBase64(const std::string& inputPath, const std::string& outputPath);

}  // namespace tavinor::pdfhelp
