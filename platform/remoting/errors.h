#pragma once
// Failures of a remote call, from the wire up.

#include <stdexcept>
#include <string>

namespace tavinor::remoting {

// Base of every remoting failure; what() says what went wrong, in English.
class RemotingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection failed, timed out, or the server answered HTTP without a message.
class TransportError : public RemotingError {
 public:
  using RemotingError::RemotingError;
};

// The caller stopped the transfer (the window's cancel button).
class TransferCancelled : public RemotingError {
 public:
  using RemotingError::RemotingError;
};

// Bytes that are not a well-formed message (truncated, bad signature, corrupt zlib, too large).
class ProtocolError : public RemotingError {
 public:
  using RemotingError::RemotingError;
};

// The service answered with an exception message: its class name and text.
class RemoteException : public RemotingError {
 public:
  RemoteException(std::string class_name, std::string text)
      : RemotingError(text), class_name_(std::move(class_name)) {}
  const std::string& class_name() const { return class_name_; }

 private:
  std::string class_name_;
};

}  // namespace tavinor::remoting
