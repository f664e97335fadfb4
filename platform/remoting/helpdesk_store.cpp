/*
 * Serves the backup operations locally, keeping uploads either in a map or as files in a folder,
 * with one mutex around both. Send draws a random eight-character code and stores the data through
 * Put. Receive looks a code up and returns an empty blob when nothing is stored under it. Whether
 * a folder is used is fixed at construction.
 */
#include "platform/remoting/helpdesk_store.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/random/random_source.h"
#include "platform/remoting/errors.h"
#include "platform/values/automation_date.h"

namespace tavinor::remoting {
namespace {

// A code must be letters and digits only, 1 to 64 of them. Because of this, joining it to the
// folder cannot add a path separator or "..".
bool IsPlainCode(const std::string& code) {
  return !code.empty() && code.size() <= 64 &&
         std::all_of(code.begin(), code.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

HelpdeskStore::HelpdeskStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(*folder_);
}

int32_t HelpdeskStore::Sum(int32_t a, int32_t b) {
  // Adding as unsigned avoids signed overflow: INT32_MAX + 1 wraps to INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

double HelpdeskStore::GetServerTime() { return NowAsDate(); }

std::string HelpdeskStore::Send(Bytes data) {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  // sizeof counts the terminating NUL, hence the minus one. The alphabet has 32 characters, so
  // each of the 8 draws is Below(32).
  for (int i = 0; i < 8; ++i) code += kAlphabet[random::Below(sizeof kAlphabet - 1)];
  Put(code, std::move(data));
  return code;
}

void HelpdeskStore::Put(const std::string& code, Bytes data) {
  std::lock_guard lock(mutex_);
  if (!folder_) {
    blobs_[code] = std::move(data);
    return;
  }
  if (!IsPlainCode(code)) throw RemoteException("EROException", "Invalid code");
  const std::filesystem::path target = *folder_ / (code + ".zip");
  // The data is written to "<code>.zip.part" and renamed afterwards, so a reader never opens a
  // half-written "<code>.zip". A failed write leaves only the .part file behind.
  const std::filesystem::path part = *folder_ / (code + ".zip.part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) throw RemoteException("EROException", "Cannot store the upload");
  }
  std::filesystem::rename(part, target);
}

Bytes HelpdeskStore::Receive(const std::string& code) {
  if (!IsPlainCode(code)) throw RemoteException("EROException", "Invalid code");
  std::lock_guard lock(mutex_);
  if (!folder_) {
    const auto found = blobs_.find(code);
    // Returns a copy of the stored blob and keeps it, so the same code can be received again.
    return found == blobs_.end() ? Bytes{} : found->second;
  }
  std::ifstream in(*folder_ / (code + ".zip"), std::ios::binary);
  // A missing file is treated like an unknown code: an empty blob.
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavinor::remoting
