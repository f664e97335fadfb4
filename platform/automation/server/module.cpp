/*
 * Counts this library's live objects, class factories and server locks; CanUnloadNow allows
 * unloading only when the count is zero.
 */
#include "platform/automation/server/module.h"

#include <atomic>

namespace tavinor::automation::module {
namespace {
std::atomic<uint32_t> count{0};
}

void Lock() { count.fetch_add(1, std::memory_order_relaxed); }
void Unlock() { count.fetch_sub(1, std::memory_order_acq_rel); }
uint32_t Count() { return count.load(std::memory_order_acquire); }

}  // namespace tavinor::automation::module
