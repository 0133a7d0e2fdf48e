// Memory for byte buffers and number tables: large ones are mapped with their pages present from
// the start. Touching fresh memory page by page costs a page fault per 4 KiB, and on virtual
// machines those faults took a third of a search command's time (a 1 MB index read once). So large
// buffers are mapped as whole huge pages with the huge-page advice and made present in one call:
// where the kernel backs them with huge pages, one 2 MiB page costs a tenth of the time of its 512
// small ones on a virtual machine (and about what 64 small ones cost elsewhere); where it does not,
// the small pages still come in one call. Small buffers come from the usual heap.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "core/base/endian.h"

namespace quillet {
namespace {

constexpr size_t kLargeSize = size_t{256} << 10;
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kSmallPageSize = 4096;

size_t round_up(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

// A mapping of whole huge pages, aligned to one. Freed as round_up(size, kHugePageSize).
void* map_huge(size_t size) {
  const size_t length = round_up(size, kHugePageSize);
  void* raw = mmap(nullptr, length + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = round_up(start, kHugePageSize);
  if (aligned > start) munmap(raw, aligned - start);
  munmap(reinterpret_cast<void*>(aligned + length), start + kHugePageSize - aligned);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, length, MADV_HUGEPAGE);
  // Older kernels lack the populating advice: the pages then come with the first touches.
  madvise(p, round_up(size, kSmallPageSize), MADV_POPULATE_WRITE);
  return p;
}

}  // namespace

void* AllocateBuffer(size_t size, size_t alignment) {
  if (size < kLargeSize) return ::operator new(size, std::align_val_t(alignment));
  return map_huge(size);
}

void FreeBuffer(void* p, size_t size, size_t alignment) noexcept {
  if (size < kLargeSize) return ::operator delete(p, size, std::align_val_t(alignment));
  munmap(p, round_up(size, kHugePageSize));
}

}  // namespace quillet
