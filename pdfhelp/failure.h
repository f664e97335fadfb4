#pragma once
// The one error type inside the library: a failure that carries the negative
// result code the C entry hands back to the host.

#include <stdexcept>
#include <string>

namespace tavinor::pdfhelp {

class Failure : public std::runtime_error {
 public:
  Failure(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace tavinor::pdfhelp
