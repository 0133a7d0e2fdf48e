// Memory for byte buffers and number tables: large ones are mapped with their pages present from
// the start. Touching fresh memory page by page costs a page fault per 4 KiB, and on virtual
// machines those faults took a third of a search command's time (a 1 MB index read once); one
// populating map makes the pages in a single call. Buffers of half a megabyte and more are also
// offered huge pages: one 2 MiB page costs a tenth of the time of its 512 small ones on a virtual
// machine, and about the same as 128 small ones elsewhere. Small buffers come from the usual heap.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "core/base/endian.h"

namespace quillet {
namespace {

constexpr size_t kPopulatedSize = size_t{256} << 10;
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kHugeSize = size_t{512} << 10;
constexpr size_t kSmallPageSize = 4096;

size_t round_up(size_t size, size_t unit) { return (size + unit - 1) / unit * unit; }

// A mapping of whole huge pages, aligned to one, that the kernel may back with huge pages (where
// it does not, the pages are still made in one call). Freed as round_up(size, kHugePageSize).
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
  if (size < kPopulatedSize) return ::operator new(size, std::align_val_t(alignment));
  if (size >= kHugeSize) return map_huge(size);
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void FreeBuffer(void* p, size_t size, size_t alignment) noexcept {
  if (size < kPopulatedSize) return ::operator delete(p, size, std::align_val_t(alignment));
  munmap(p, size >= kHugeSize ? round_up(size, kHugePageSize) : size);
}

}  // namespace quillet
