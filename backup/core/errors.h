#pragma once

#include <stdexcept>

namespace tavinor::backup {

// A backup, restore or transfer that could not be done; what() says why in
// plain words, naming the file.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tavinor::backup
