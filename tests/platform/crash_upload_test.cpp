/*
 * Drives crash handling and upload against FormServer, a loopback HTTP server on its own thread
 * that reads one request at a time, splits its multipart/form-data body into fields under a mutex,
 * and answers with a fixed status. Handle picks a route by the active Policy: a class listed there
 * gets only its message shown, while another gets a report file, one message and an upload that
 * the server records. Post is checked to report refusal, unreachable hosts and other schemes as
 * results. ChecksumsOf is checked to hash stack lines without load addresses or folders.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/crashreport/crash_dispatch.h"
#include "platform/crashreport/crash_upload.h"
#include "platform/ui/message_service.h"

namespace tavinor::crashreport {
namespace {

// A one-request-at-a-time HTTP server on loopback that keeps the last request
// and answers with a fixed status.
class FormServer {
 public:
  explicit FormServer(int status = 200) : status_(status) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is zeroed, so the port is 0 and the kernel chooses a free one, which getsockname
    // then reads back.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, after port_ and the listener are ready.
    thread_ = std::thread([this] { Serve(); });
  }
  ~FormServer() {
    // Shutting down the listener makes the blocked accept fail, so Serve returns and the join can
    // finish.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The accessors copy under the mutex because the server thread writes these fields.
  std::string path() const { std::lock_guard lock(mutex_); return path_; }
  std::map<std::string, std::string> fields() const { std::lock_guard lock(mutex_); return fields_; }
  int requests() const { std::lock_guard lock(mutex_); return requests_; }

 private:
  void Serve() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string data;
      char buffer[4096];
      size_t header_end = std::string::npos;
      size_t wanted = 0;
      // Reading continues until the headers and Content-Length bytes of body have arrived, or the
      // client closes. Without a Content-Length, wanted stays 0 and reading stops at the end of
      // the headers.
      for (ssize_t n; (n = recv(client, buffer, sizeof buffer, 0)) > 0;) {
        data.append(buffer, static_cast<size_t>(n));
        if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
          const auto at = Lower(data.substr(0, header_end)).find("content-length:");
          // The search runs on a lowercased copy of the same length, so the offset is valid in
          // data; 15 is the length of "content-length:", and stoul skips the space that follows.
          wanted = at == std::string::npos ? 0 : std::stoul(data.substr(at + 15));
        }
        // For example, with header_end 100 and wanted 50, reading stops once 154 bytes are in.
        if (header_end != std::string::npos && data.size() >= header_end + 4 + wanted) break;
      }
      // The request is counted even when no complete header arrived.
      Record(data, header_end);
      const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                 " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
      // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE and ending the test
      // process.
      send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // Splits a multipart/form-data body into its named fields.
  void Record(const std::string& data, size_t header_end) {
    std::lock_guard lock(mutex_);
    ++requests_;
    if (header_end == std::string::npos) return;
    const std::string head = data.substr(0, header_end);
    // The path is the text between the first and second spaces of the request line, so "POST
    // /crashmanager/melding.php HTTP/1.1" gives "/crashmanager/melding.php".
    path_ = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
    const auto b = head.find("boundary=");
    if (b == std::string::npos) return;
    // The boundary value is taken up to the end of its header line, and each delimiter in the body
    // is "--" followed by it.
    const std::string boundary = "--" + head.substr(b + 9, head.find("\r\n", b) - b - 9);
    const std::string body = data.substr(header_end + 4);
    for (size_t at = body.find(boundary); at != std::string::npos;) {
      const size_t next = body.find(boundary, at + boundary.size());
      if (next == std::string::npos) break;
      // Each part starts after its delimiter and CRLF, and ends before the CRLF that precedes the
      // next delimiter (next - 2). The closing delimiter has no delimiter after it, so the loop
      // stops there.
      const std::string part = body.substr(at + boundary.size() + 2, next - at - boundary.size() - 4);
      const auto name_at = part.find("name=\"") + 6;
      const std::string name = part.substr(name_at, part.find('"', name_at) - name_at);
      // A field's value is everything after the blank line that ends the part's own headers.
      fields_[name] = part.substr(part.find("\r\n\r\n") + 4);
      at = next;
    }
  }

  int status_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string path_;
  std::map<std::string, std::string> fields_;
  int requests_ = 0;
};

// These are distinct types so that their full demangled class names, anonymous namespace included,
// reach the eclass field and the policy's class list.
struct InvalidAmount : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ElementOutOfRange : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class crashreport_Upload : public testing::Test {
 protected:
  // Each test has a folder of its own: ctest runs them side by side, and one test
  // writes a report where another checks that none was written.
  void SetUp() override {
    // mkdtemp makes a unique folder for each test. The reports folder inside it is not created
    // here, so its absence later shows that nothing was written.
    std::string pattern = (std::filesystem::temp_directory_path() / "crash-upload-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "reports";
    setenv("TAVINOR_CRASH_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TAVINOR_CRASH_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  Policy PolicyFor(const std::string& server) {
    // The caption reappears as the message caption, "morvel" is sent uppercased as progcode, the
    // two class names select the simple-message route, and the last value is sent as the version.
    return Policy{"Quarel Tavinor Updates en Nieuws", "morvel",
                  {"ElementInvalidCharacters", "ElementOutOfRange"}, server, "/opt/tavinor/morvel",
                  "2012.1.0.0"};
  }

  std::filesystem::path root_;
  std::filesystem::path dir_;
  ui::RecordingHandler recorder_;
};

TEST_F(crashreport_Upload, OtherExceptionsArePostedWithEveryField) {
  FormServer server;
  // The base is given with a trailing slash, yet the posted path must still come out as the
  // single-slash form checked below.
  ScopedPolicy policy(PolicyFor(server.base() + "/"));

  const Handling handling = Handle(std::make_exception_ptr(InvalidAmount("bedrag ongeldig")));

  ASSERT_TRUE(handling.upload.has_value());
  const UploadResult upload = handling.upload->get();
  EXPECT_TRUE(upload.sent) << upload.error;
  EXPECT_EQ(server.path(), "/crashmanager/melding.php");
  auto fields = server.fields();
  EXPECT_EQ(fields["progcode"], "MORVEL");
  EXPECT_EQ(fields["eclass"], "tavinor::crashreport::(anonymous namespace)::InvalidAmount");
  EXPECT_EQ(fields["emsg"], "bedrag ongeldig");
  EXPECT_EQ(fields["version"], "2012.1.0.0");
  EXPECT_NE(fields["report"].find("message     : bedrag ongeldig"), std::string::npos);
  // The stack trace names the program's file, not the folder it was started from.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_NE(fields["report"].find(std::filesystem::path(program).filename().string() + "("), std::string::npos);
  EXPECT_EQ(fields["report"].find(program), std::string::npos);
  EXPECT_NE(fields["crc1"], "0");
  EXPECT_NE(fields["crc2"], "");
  // crc1 must be decimal digits only and not "0", and crc2 must be present.
  EXPECT_EQ(fields["crc1"].find_first_not_of("0123456789"), std::string::npos);
  // The report is kept on disk as well, and the user is told where.
  ASSERT_TRUE(handling.file.has_value());
  EXPECT_TRUE(std::filesystem::exists(*handling.file));
  EXPECT_EQ(recorder_.messages().size(), 1u);
}

TEST_F(crashreport_Upload, ListedClassesGetOnlyTheSimpleMessage) {
  FormServer server;
  ScopedPolicy policy(PolicyFor(server.base()));

  const Handling handling = Handle(std::make_exception_ptr(ElementOutOfRange("Waarde te groot")));

  EXPECT_TRUE(handling.simple_message);
  EXPECT_FALSE(handling.file.has_value());
  EXPECT_FALSE(handling.upload.has_value());
  EXPECT_EQ(server.requests(), 0);
  ASSERT_EQ(recorder_.messages().size(), 1u);
  EXPECT_EQ(recorder_.messages()[0].caption, "Quarel Tavinor Updates en Nieuws");
  EXPECT_EQ(recorder_.messages()[0].text, "Waarde te groot");
  // On this route not even the reports folder is created.
  EXPECT_FALSE(std::filesystem::exists(dir_));
}

TEST_F(crashreport_Upload, RefusedOrUnreachableServerIsAResultNotAThrow) {
  FormServer refusing(500);
  UploadResult refused = Post(refusing.base(), UploadFields{});
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.http_status, 500);

  // Nothing is expected to listen on port 1 of loopback, and the five-second limit bounds the
  // wait.
  UploadResult nowhere = Post("http://127.0.0.1:1", UploadFields{}, std::chrono::seconds(5));
  EXPECT_FALSE(nowhere.sent);
  EXPECT_FALSE(nowhere.error.empty());

  // Only HTTP targets are posted to, so a file URL fails without sending anything.
  EXPECT_FALSE(Post("file:///etc/passwd", UploadFields{}).sent);
}

TEST(crashreport_Checksums, IgnoreLoadAddressesAndFolders) {
  // a and b differ only in folders and addresses and must match; c names a different function and
  // must differ. Empty input gives a first checksum of 0.
  const StackChecksums a = ChecksumsOf(
      "/opt/a/morvel(_ZN3foo3barEv+0x1a) [0x55d1c0001234]\n/lib/libc.so.6(+0x271ca) [0x7f00001]\n");
  const StackChecksums b = ChecksumsOf(
      "/usr/bin/morvel(_ZN3foo3barEv+0x1a) [0x5600aa001234]\n/lib64/libc.so.6(+0x271ca) [0x7f99]\n");
  const StackChecksums c = ChecksumsOf("/usr/bin/morvel(_ZN3foo3bazEv+0x1a) [0x5600aa001234]\n");
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.first, c.first);
  EXPECT_EQ(ChecksumsOf("").first, 0u);
}

}  // namespace
}  // namespace tavinor::crashreport
