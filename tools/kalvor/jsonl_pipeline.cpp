/*
 * Splits JSON Lines input into batches of up to 32 non-blank lines and passes each batch through
 * three stages: Read fills and parses it, Compute runs each parsed case through the CaseRunner,
 * and Write puts out the outcomes. Four Batch objects circulate from free_ to parsed_ to computed_
 * and back to free_, so at most four batches are in use at once and their strings and vectors keep
 * their capacity. The batch flagged last ends each stage in turn. A stage that throws closes all
 * three queues so that the others stop, and Run rethrows the first failure after joining.
 */
#include "tools/kalvor/jsonl_pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kalvor_client {
namespace {

constexpr std::size_t kBatchLines = 32;
constexpr std::size_t kBatches = 4;

// Entry i of lines, parsed and outcomes belongs to the same input line. parsed and outcomes may be
// longer than lines from an earlier use, and only the first lines.size() entries count.
struct Batch {
  std::string text;  // the lines, one after another
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // where each is in text
  std::vector<ParsedCase> parsed;
  std::vector<CaseOutcome> outcomes;
  bool last = false;  // nothing follows this batch
};

// A hand-over point between two stages; once closed it gives nothing more.
class Queue {
 public:
  void Push(Batch* batch) {
    {
      std::lock_guard lock(mutex_);
      batches_.push_back(batch);
    }
    ready_.notify_one();
  }
  // nullptr once closed.
  Batch* Pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !batches_.empty(); });
    // Closing takes precedence over queued batches: after Close, Pop returns nullptr even if
    // batches remain, so a stopping stage never waits.
    if (closed_) return nullptr;
    Batch* batch = batches_.front();
    batches_.pop_front();
    return batch;
  }
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch*> batches_;
  bool closed_ = false;
};

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

class Pipeline {
 public:
  Pipeline(CaseRunner& runner, std::istream& in, std::ostream& out) : runner_(runner), in_(in), out_(out) {
    // The vector is sized before any address is taken, so the pointers handed to free_ stay valid
    // for the Pipeline's life.
    batches_.resize(kBatches);
    for (Batch& batch : batches_) free_.Push(&batch);
  }

  JsonLinesOutcome Run() {
    // Both joins come before the rethrow, so no thread outlives the Pipeline whose members it
    // uses.
    std::thread reader([this] { Guarded([this] { Read(); }); });
    std::thread writer([this] { Guarded([this] { Write(); }); });
    Guarded([this] { Compute(); });
    reader.join();
    writer.join();
    if (failure_) std::rethrow_exception(failure_);
    return outcome_;
  }

 private:
  // Runs a stage; a failure stops all of them.
  template <class F>
  void Guarded(F stage) {
    try {
      stage();
    } catch (...) {
      {
        std::lock_guard lock(failure_mutex_);
        // Only the first exception is kept. Closing every queue wakes any stage blocked in Pop,
        // which then returns.
        if (!failure_) failure_ = std::current_exception();
      }
      free_.Close();
      parsed_.Close();
      computed_.Close();
    }
  }

  void Read() {
    std::string line;
    for (bool more = true; more;) {
      Batch* batch = free_.Pop();
      if (!batch) return;
      batch->text.clear();
      batch->lines.clear();
      // more turns false when getline fails, and a batch also closes at 32 kept lines. With
      // exactly 64 lines, a third, empty batch carries the last flag.
      while (batch->lines.size() < kBatchLines && (more = static_cast<bool>(std::getline(in_, line)))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsBlank(line)) continue;
        // Offsets are stored rather than views, because text may reallocate as later lines are
        // appended.
        batch->lines.emplace_back(batch->text.size(), line.size());
        batch->text += line;
      }
      if (!more) outcome_.read_failed = in_.bad();  // read before the writer's last batch is handed on
      batch->last = !more;
      // This only grows, so ParsedCase objects from an earlier use of the batch are handed to
      // ParseCase again.
      if (batch->parsed.size() < batch->lines.size()) batch->parsed.resize(batch->lines.size());
      for (std::size_t i = 0; i < batch->lines.size(); ++i) {
        const auto [at, size] = batch->lines[i];
        ParseCase(std::string_view(batch->text).substr(at, size), batch->parsed[i]);
      }
      parsed_.Push(batch);
    }
  }

  void Compute() {
    for (bool last = false; !last;) {
      Batch* batch = parsed_.Pop();
      if (!batch) return;
      if (batch->outcomes.size() < batch->lines.size()) batch->outcomes.resize(batch->lines.size());
      for (std::size_t i = 0; i < batch->lines.size(); ++i) {
        runner_.Compute(batch->parsed[i], batch->outcomes[i]);
        outcome_.all_ok = outcome_.all_ok && batch->outcomes[i].ok;
      }
      // last is read before Push, because once the batch is pushed the writer may return it to
      // free_ and the reader may refill it.
      last = batch->last;
      computed_.Push(batch);
    }
  }

  void Write() {
    JsonWriter writer;
    std::string text;
    for (bool last = false; !last;) {
      Batch* batch = computed_.Pop();
      if (!batch) return;
      for (std::size_t i = 0; i < batch->lines.size(); ++i) {
        WriteOutcome(batch->outcomes[i], writer);
        writer.Newline();
      }
      writer.TakeInto(text);
      out_.write(text.data(), static_cast<std::streamsize>(text.size()));
      // This is read before the batch goes back to free_, where the reader may overwrite it.
      last = batch->last;
      free_.Push(batch);
    }
  }

  CaseRunner& runner_;
  std::istream& in_;
  std::ostream& out_;
  std::vector<Batch> batches_;
  Queue free_;
  Queue parsed_;
  Queue computed_;
  JsonLinesOutcome outcome_;
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

}  // namespace

JsonLinesOutcome RunJsonLines(CaseRunner& runner, std::istream& in, std::ostream& out) {
  return Pipeline(runner, in, out).Run();
}

}  // namespace kalvor_client
