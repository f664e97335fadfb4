#pragma once
// Checks every produced message must pass: xmllint against the schema of the
// message as this system writes it, and no empty namespace declaration.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tavinor::return_message::checks {

struct Verdict {
  bool valid;
  std::string output;
};

// Runs xmllint on the text; `valid` is false with xmllint's words otherwise.
inline Verdict Validate(const std::filesystem::path& schema, const std::string& xml) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("return_message_" + std::to_string(::getpid()) + ".xml");
  std::ofstream(file, std::ios::binary) << xml;
  const std::string command =
      "xmllint --noout --schema '" + schema.string() + "' '" + file.string() + "' 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {false, "cannot run xmllint"};
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  const int status = ::pclose(pipe);
  std::filesystem::remove(file);
  return {status == 0, output};
}

inline std::filesystem::path SchemaPath() {
  return std::filesystem::path(TAVINOR_SHARED_DIR) / "loonaangifte-2011.xsd";
}

// Empty when the schema check can run, else why not (for GTEST_SKIP).
inline std::string SchemaCheckUnavailable() {
  if (!std::filesystem::exists(SchemaPath())) return "schema not found: " + SchemaPath().string();
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    return "xmllint is not installed (libxml2-utils)";
  }
  return "";
}

// The schema check and the namespace rule, as test failures.
inline void ExpectValidMessage(const std::string& xml) {
  const Verdict verdict = Validate(SchemaPath(), xml);
  EXPECT_TRUE(verdict.valid) << verdict.output << "\n" << xml;
  EXPECT_EQ(xml.find(" xmlns=\"\""), std::string::npos);
}

}  // namespace tavinor::return_message::checks
