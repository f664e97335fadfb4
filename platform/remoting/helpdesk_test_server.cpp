// helpdesk-test-server: the helpdesk backup service on the loopback
// interface, for trying the backup tool's send and fetch without the helpdesk.
//
//   helpdesk-test-server [--port N] [--folder DIR] [--misbehave NAME]

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>

#include <unistd.h>

#include "platform/random/random_source.h"
#include "platform/remoting/helpdesk_store.h"
#include "platform/remoting/loopback_server.h"
#include "platform/remoting/misbehaving_answers.h"

int main(int argc, char** argv) {
  uint16_t port = 8098;
  std::string folder;
  std::string misbehave;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      // Port 0 lets the system pick a free port; the URL printed later shows the real one.
      port = static_cast<uint16_t>(std::stoi(argv[++i]));
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--misbehave" && i + 1 < argc) {
      misbehave = argv[++i];
      // An unknown name is reported here, before any server starts.
      if (!tavinor::remoting::misbehaving::Named(misbehave)) {
        std::fprintf(stderr, "helpdesk-test-server: no misbehaviour called %s\n", misbehave.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr,
                   "usage: helpdesk-test-server [--port N] [--folder DIR] [--misbehave NAME]\n"
                   "Serves HelpdeskBackup on http://127.0.0.1:N/BIN (default 8098); uploads are\n"
                   "kept in DIR as <code>.zip, or in memory without --folder.\n"
                   "--misbehave answers every call as a broken or hostile server would: silent,\n"
                   "drip-headers, continue, drip, chunks, bomb, announce, zeros, zip, text, byte,\n"
                   "code-empty, code-nul, code-escape, code-long, code-huge, exception-escape.\n");
      // --help, or any unknown or incomplete option, prints the usage; only --help exits with 0.
      return arg == "--help" ? 0 : 2;
    }
  }
  tavinor::random::Randomize();
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The mask is set before the server thread is created, so that thread inherits it. SIGINT and
  // SIGTERM then stay pending until sigwait takes them on this thread.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    // Both stores are declared before the server, so they are destroyed after it when the try
    // block ends.
    tavinor::remoting::HelpdeskStore memory_store;
    std::unique_ptr<tavinor::remoting::HelpdeskStore> folder_store;
    if (!folder.empty()) folder_store = std::make_unique<tavinor::remoting::HelpdeskStore>(folder);
    tavinor::remoting::LoopbackServer server(folder_store ? *folder_store : memory_store, port);
    if (!misbehave.empty()) server.set_raw_answer(tavinor::remoting::misbehaving::Named(misbehave));
    // The URL is flushed at once, so a process reading this output through a pipe sees it while
    // the server waits.
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    int signal = 0;
    // Returning from sigwait ends the block; the server's destructor then stops and joins its
    // thread.
    sigwait(&signals, &signal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "helpdesk-test-server: %s\n", error.what());
    return 1;
  }
  return 0;
}
