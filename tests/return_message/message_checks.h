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
#include <vector>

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

// The project's own schema of the message.
inline std::filesystem::path SchemaPath() {
  return std::filesystem::path(TAVINOR_SOURCE_DIR) / "return_message" / "loonaangifte.xsd";
}

// The schemas a message is checked against: the project's own, and the one in
// the shared folder beside the project where that is present.
inline std::vector<std::filesystem::path> SchemaPaths() {
  std::vector<std::filesystem::path> schemas = {SchemaPath()};
  const std::filesystem::path shared =
      std::filesystem::path(TAVINOR_SHARED_DIR) / "loonaangifte-2011.xsd";
  if (std::filesystem::exists(shared)) schemas.push_back(shared);
  return schemas;
}

// Empty when the schema check can run, else why not (for GTEST_SKIP).
inline std::string SchemaCheckUnavailable() {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    return "xmllint is not installed (libxml2-utils)";
  }
  return "";
}

// The schema checks and the namespace rule, as test failures.
inline void ExpectValidMessage(const std::string& xml) {
  for (const std::filesystem::path& schema : SchemaPaths()) {
    const Verdict verdict = Validate(schema, xml);
    EXPECT_TRUE(verdict.valid) << schema << ": " << verdict.output << "\n" << xml;
  }
  EXPECT_EQ(xml.find(" xmlns=\"\""), std::string::npos);
}

}  // namespace tavinor::return_message::checks
