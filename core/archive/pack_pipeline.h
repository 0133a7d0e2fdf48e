// The worker threads of packing: they read, process and deflate the files of an archive while the
// writing thread takes the results in file-list order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/endian.h"
#include "core/base/result.h"
#include "core/html/page_processor.h"

namespace quillet::archive::detail {

// One file of the archive in file-list order.
struct PackJob {
  std::string disk;  // empty: no file to pack (offset 0), or the posting counts
  std::string name;
  bool processed = false;
  uint64_t size = 0;            // as the folder was listed: what progress counts
  bool posting_counts = false;  // written after the index, which it goes with
};

// The result of one job, handed from a worker to the writing thread.
struct PackSlot {
  bool ready = false;
  bool missing = false;
  std::optional<Error> error;
  uint64_t bytes_in = 0;
  Bytes block;
  html::ProcessedPage page;
};

// Workers take the jobs in file-list order, each at most a few entries ahead of the writing
// thread, so memory holds a few files per worker. The largest files start first, though: one of
// them begun at its turn keeps a worker busy while the other soon waits for the writing thread,
// which waits for that file; begun first, they run while the small files flow past them.
class PackPipeline {
 public:
  PackPipeline(const std::vector<PackJob>& jobs, int level, size_t workers);
  ~PackPipeline();
  PackPipeline(const PackPipeline&) = delete;
  PackPipeline& operator=(const PackPipeline&) = delete;

  // Waits for job i (taken strictly in order) and returns its slot until Release(i).
  PackSlot& Take(size_t i);
  void Release(size_t i);

 private:
  bool may_start(size_t job) const;
  PackSlot& slot_of(size_t job);
  void run(int level);

  const std::vector<PackJob>& m_jobs;
  // Where each job's result goes: a slot of its own for a job that starts early, else a slot of
  // the ring, by the job's position among the jobs that do not.
  std::vector<size_t> m_place;
  std::vector<bool> m_early;
  std::vector<PackSlot> m_early_slots;
  std::vector<PackSlot> m_ring;
  // The order in which workers start jobs: the early ones, then the others in file-list order.
  std::vector<size_t> m_start_order;
  size_t m_next = 0;           // into m_start_order
  size_t m_ring_released = 0;  // ring jobs the writing thread is done with
  bool m_stop = false;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::thread> m_threads;
};

}  // namespace quillet::archive::detail
