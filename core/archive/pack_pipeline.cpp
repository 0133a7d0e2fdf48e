/*
 * Spreads the reading, processing and deflating of files over worker threads while one thread
 * collects the results in job order. A worker takes the next job from the start order, fills that
 * job's slot without holding the mutex and then marks it ready; Take waits for that mark and
 * Release gives the slot back. Every Take needs its Release, in job order, because ring slots are
 * reused by counting releases.
 */
#include "core/archive/pack_pipeline.h"

#include <algorithm>

#include "core/archive/entry_encoders.h"
#include "core/base/file.h"

namespace quillet::archive::detail {
namespace {

// Entries a worker may run ahead of the writing thread.
constexpr size_t kSlotsPerWorker = 4;
// Files this large start first, as many as fit together in kEarlyBytes, the largest first.
constexpr uint64_t kEarlyJobSize = uint64_t{1} << 20;
// Early results are not held back by the ring and stay in memory until their turn, so this total
// bounds them.
constexpr uint64_t kEarlyBytes = uint64_t{64} << 20;

void fill(const PackJob& job, PackSlot& slot, EntryEncoders& encoders, html::PageProcessor& proc, Bytes& data) {
  slot.missing = false;
  slot.error.reset();
  slot.block.clear();
  slot.bytes_in = 0;
  // A reused ring slot still holds its last job's page; a file that is not processed leaves this
  // false.
  slot.page.indexed = false;
  if (job.disk.empty()) {
    slot.missing = true;
    return;
  }
  auto file = base::File::Open(job.disk, base::FileMode::Read);
  if (!file) {
    // A file that vanished since the walk is stored as missing.
    if (file.error().code == ErrorCode::NotFound) slot.missing = true;
    else
      slot.error = file.error();
    return;
  }
  auto size = file->Size();
  if (!size) {
    slot.error = size.error();
    return;
  }
  data.resize(*size);
  auto got = file->ReadSomeAt(0, data);
  if (!got) {
    slot.error = got.error();
    return;
  }
  // The file may have shrunk since Size, so only the bytes read are kept.
  data.resize(*got);
  slot.bytes_in = data.size();
  if (job.processed) {
    proc.Process(data, job.name, slot.page);
    encoders.For(slot.page.text, slot.page.indexed).WriteBlock(slot.page.text, slot.block);
  } else {
    encoders.For(data, false).WriteBlock(data, slot.block);
  }
}

}  // namespace

PackPipeline::PackPipeline(const std::vector<PackJob>& jobs, int level, size_t workers)
    : m_jobs(jobs), m_place(jobs.size()), m_early(jobs.size(), false), m_ring(workers * kSlotsPerWorker) {
  std::vector<size_t> large;
  for (size_t i = 0; i < jobs.size(); ++i)
    if (!jobs[i].disk.empty() && jobs[i].size >= kEarlyJobSize) large.push_back(i);
  std::stable_sort(large.begin(), large.end(), [&jobs](size_t a, size_t b) { return jobs[a].size > jobs[b].size; });
  uint64_t early_bytes = 0;
  for (size_t i : large) {
    // Passing over a file instead of stopping lets smaller ones fill the rest: of 40, 30 and 20
    // MiB, the 40 and the 20 start early.
    if (early_bytes + jobs[i].size > kEarlyBytes) continue;
    early_bytes += jobs[i].size;
    m_early[i] = true;
    m_place[i] = m_start_order.size();
    m_start_order.push_back(i);
  }
  m_early_slots.resize(m_start_order.size());
  size_t ring_position = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (m_early[i]) continue;
    m_place[i] = ring_position++;
    m_start_order.push_back(i);
  }
  // Started last, since workers read the tables built above, partly without the lock.
  for (size_t i = 0; i < workers; ++i) m_threads.emplace_back([this, level] { run(level); });
}

PackPipeline::~PackPipeline() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the mutex so that a worker between its check and its wait cannot miss it.
    m_stop = true;
  }
  m_changed.notify_all();
  for (auto& t : m_threads) t.join();
}

bool PackPipeline::may_start(size_t job) const {
  // With 8 ring slots and 3 released, places 3 to 10 are open, each in a slot of its own.
  return m_early[job] || m_place[job] < m_ring_released + m_ring.size();
}

PackSlot& PackPipeline::slot_of(size_t job) {
  return m_early[job] ? m_early_slots[m_place[job]] : m_ring[m_place[job] % m_ring.size()];
}

PackSlot& PackPipeline::Take(size_t i) {
  std::unique_lock lock(m_mutex);
  PackSlot& slot = slot_of(i);
  m_changed.wait(lock, [&] { return slot.ready; });
  return slot;
}

void PackPipeline::Release(size_t i) {
  {
    std::lock_guard lock(m_mutex);
    PackSlot& slot = slot_of(i);
    slot.ready = false;
    if (m_early[i]) slot = PackSlot();  // its buffers are not needed again
    else
      ++m_ring_released;
  }
  // Workers and the writing thread wait on one condition variable, so waking a single thread could
  // pick the wrong one.
  m_changed.notify_all();
}

void PackPipeline::run(int level) {
  EntryEncoders encoders(level);
  html::PageProcessor proc;
  Bytes data;
  for (;;) {
    size_t job;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock,
                     [&] { return m_stop || m_next >= m_start_order.size() || may_start(m_start_order[m_next]); });
      if (m_stop || m_next >= m_start_order.size()) return;
      job = m_start_order[m_next++];
    }
    PackSlot& slot = slot_of(job);
    fill(m_jobs[job], slot, encoders, proc, data);
    // An early slot waits long for the writing thread and serves one job: keep only its block.
    if (m_early[job]) Bytes().swap(slot.page.text);
    {
      std::lock_guard lock(m_mutex);
      slot.ready = true;
    }
    m_changed.notify_all();
  }
}

}  // namespace quillet::archive::detail
