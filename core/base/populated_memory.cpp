// Memory for byte buffers and number tables: large ones are mapped with their pages present from
// the start. Touching fresh memory page by page costs a page fault per 4 KiB, and on virtual
// machines those faults took a third of a search command's time (a 1 MB index read once); one
// populating map makes the pages in a single call. Small buffers come from the usual heap.
#include <sys/mman.h>

#include <new>

#include "core/base/endian.h"

namespace quillet {
namespace {

constexpr size_t kPopulatedSize = size_t{256} << 10;

}  // namespace

void* AllocateBuffer(size_t size, size_t alignment) {
  if (size < kPopulatedSize) return ::operator new(size, std::align_val_t(alignment));
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void FreeBuffer(void* p, size_t size, size_t alignment) noexcept {
  if (size < kPopulatedSize) return ::operator delete(p, size, std::align_val_t(alignment));
  munmap(p, size);
}

}  // namespace quillet
