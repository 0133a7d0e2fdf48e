/*
 * Packs a folder into an archive appended to a file. plan_archive walks the folder and settles the
 * sorted lists and one job per entry; build writes header, lists and a reserved offset table,
 * write_entries appends the packed blocks, and the search index and its posting counts follow. The
 * table and the index offset are filled in last, once all positions are known. A job's position in
 * the plan is also its line in the file list, its slot in the table and its entry number in the
 * index, so these orders must stay the same.
 */
#include "core/archive/writer.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/archive/block.h"
#include "core/archive/dir_code.h"
#include "core/archive/entry_encoders.h"
#include "core/archive/format.h"
#include "core/archive/pack_pipeline.h"
#include "core/archive/string_list.h"
#include "core/archive/tree_walk.h"
#include "core/base/file.h"
#include "core/html/page_processor.h"

namespace quillet::archive {
namespace {

// Output is gathered in memory and written in pieces of about this size.
constexpr size_t kFlushSize = size_t{1} << 20;

// Ends each line, the last included, so the root's empty path still yields a line and the lines
// after it keep their numbers.
Bytes lines_text(const std::vector<std::string>& lines) {
  Bytes out;
  for (const auto& line : lines) {
    append_bytes(out, as_bytes(line));
    append_bytes(out, as_bytes(format::kLineEnd));
  }
  return out;
}

struct Plan {
  std::vector<std::string> dir_lines;
  std::vector<std::string> file_lines;
  std::vector<detail::PackJob> jobs;
};

// The lists and the jobs of an archive of root, in file-list order; refuses what the format
// cannot hold before anything is written.
Result<Plan> plan_archive(const std::string& root, const WriterLimits& limits) {
  auto walked = detail::WalkTree(root, limits.max_directories);
  if (!walked) return walked.error();
  detail::WalkedTree& tree = *walked;
  size_t pages = std::count_if(tree.files.begin(), tree.files.end(),
                               [](const detail::WalkedFile& f) { return html::IsIndexedPage(f.name); });
  if (pages > limits.max_pages)
    return make_error(
        ErrorCode::TooLarge,
        std::to_string(pages) + " pages to index; the search index holds at most " + std::to_string(limits.max_pages),
        root);

  // The posting counts use up an entry too: with a limit of 100, 100 files without pages fit, but
  // 100 files with a page among them make 101 and are refused.
  const size_t entries = tree.files.size() + (pages > 0 ? 1 : 0);
  if (entries > limits.max_entries)
    return make_error(ErrorCode::TooLarge,
                      std::to_string(tree.files.size()) + " files to pack" +
                          (entries > tree.files.size() ? " and the search index's counts" : "") +
                          "; an archive holds at most " + std::to_string(limits.max_entries) + " entries",
                      root);
  // A book with pages carries their posting counts in an entry at the root; names that begin with
  // "." are never packed, so it cannot take a file's place.
  if (pages > 0) {
    auto root_dir =
        std::find_if(tree.dirs.begin(), tree.dirs.end(), [](const detail::WalkedDir& d) { return d.path.empty(); });
    if (root_dir == tree.dirs.end()) {
      if (tree.dirs.size() >= limits.max_directories)
        return make_error(
            ErrorCode::TooLarge,
            "more than " + std::to_string(limits.max_directories) +
                " folders hold files or the search index's counts; an archive cannot code more directories",
            root);
      tree.dirs.push_back({"", root});
      // push_back may have moved the elements, so the iterator is taken anew.
      root_dir = tree.dirs.end() - 1;
    }
    tree.files.push_back(
        {static_cast<size_t>(root_dir - tree.dirs.begin()), std::string(format::kPostingCountsEntry), "", 0});
  }

  // Directory list in case-insensitive order (names are folded, so byte order); recode the files.
  std::vector<size_t> order(tree.dirs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareBytes(tree.dirs[a].path, tree.dirs[b].path) < 0; });
  // The inverse of order, from walk index to list index. Folders walked as c, a, b give order {1,
  // 2, 0} and new_index {2, 0, 1}, so the files of c get directory 2.
  std::vector<int> new_index(tree.dirs.size());
  std::vector<std::string> dir_lines;
  for (size_t i = 0; i < order.size(); ++i) {
    new_index[order[i]] = static_cast<int>(i);
    dir_lines.push_back(tree.dirs[order[i]].path);
    // Equal paths are neighbours after the sort, so comparing with the line before is enough to
    // find them, as with Img and img both holding files.
    if (i > 0 && dir_lines[i] == dir_lines[i - 1])
      return make_error(ErrorCode::Unsupported,
                        "two folders have the same name when letter case is ignored: \"" + dir_lines[i] + "\"",
                        tree.dirs[order[i]].disk);
  }
  SortedNameList file_list;
  file_list.Reserve(tree.files.size());
  // Each text is the directory's code followed by the folded name. The item's object keeps the
  // index into tree.files, so the file can be found again after the sort.
  for (size_t i = 0; i < tree.files.size(); ++i)
    file_list.Add(IndexToCode(new_index[tree.files[i].dir]) + tree.files[i].name, static_cast<uint32_t>(i));
  file_list.Sort();

  Plan plan;
  plan.dir_lines = std::move(dir_lines);
  for (size_t e = 0; e < file_list.Count(); ++e) {
    const detail::WalkedFile& f = tree.files[file_list[e].object];
    if (e > 0 && file_list[e].text == file_list[e - 1].text)
      return make_error(ErrorCode::Unsupported,
                        "two files have the same name when letter case is ignored: \"" + f.name + "\"", f.disk);
    plan.file_lines.push_back(file_list[e].text);
    // Walked files have a disk path, so an empty one marks the entry added above.
    const bool counts = f.disk.empty() && f.name == format::kPostingCountsEntry;
    plan.jobs.push_back({f.disk, f.name, !counts && html::IsProcessedFile(f.name), f.size, counts});
  }
  return plan;
}

}  // namespace

struct ArchiveWriter::Impl {
  base::File file;
  uint64_t start = 0;  // where the archive begins
  WriterLimits limits;
  int level = kBookDeflateLevel;

  // Output gathered in memory; `flushed` bytes of the archive are already in the file.
  Bytes out;
  uint64_t flushed = 0;

  // Counts from the start of the file, not of the archive: with start 1000, 200 bytes flushed and
  // 50 in out, the next byte lands at 1250.
  uint64_t position() const { return start + flushed + out.size(); }
  quillet::Status flush() {
    QUILLET_TRY(file.WriteAt(start + flushed, out));
    flushed += out.size();
    out.clear();
    return {};
  }
  // Guards the casts to uint32_t: an offset has to pass here before it is narrowed. One equal to
  // the limit is accepted.
  quillet::Status check_offset(uint64_t offset) const {
    if (offset > limits.max_offset)
      return make_error(ErrorCode::TooLarge, "the archive would grow past the 4 GiB its 32-bit offsets can address",
                        file.path());
    return {};
  }

  Result<BuildStats> build(const std::string& root, const BuildProgress& progress);
  quillet::Status write_entries(const std::vector<detail::PackJob>& jobs, std::vector<uint32_t>& offsets,
                                html::SearchIndexBuilder& main, BuildStats& stats, const BuildProgress& progress);
};

Result<BuildStats> ArchiveWriter::Impl::build(const std::string& root, const BuildProgress& progress) {
  auto planned = plan_archive(root, limits);
  if (!planned) return planned.error();
  const std::vector<detail::PackJob>& jobs = planned->jobs;

  // Header, lists and a placeholder offset table.
  append_bytes(out, as_bytes(format::kArchiveMagic));
  append_le<uint32_t>(out, format::kArchiveVersion);
  append_le<uint32_t>(out, format::kIndexOffsetWidth);
  append_le<uint32_t>(out, 0);
  BlockEncoder encoder(level);
  encoder.WriteBlock(lines_text(planned->dir_lines), out);
  encoder.WriteBlock(lines_text(planned->file_lines), out);
  uint64_t table_at = position();
  // Four bytes per job. The allocator of Bytes leaves them unset, and the table written at the end
  // covers them all. table_at is read first because the resize moves position() past the table.
  out.resize(out.size() + 4 * jobs.size());
  // The reserved table must be in the file before it is patched; flushing it afterwards would
  // write over the real offsets.
  QUILLET_TRY(flush());

  BuildStats stats;
  html::SearchIndexBuilder main;
  std::vector<uint32_t> offsets(jobs.size(), 0);
  QUILLET_TRY(write_entries(jobs, offsets, main, stats, progress));

  uint64_t index_at = position();
  QUILLET_TRY(check_offset(index_at));
  Bytes index;
  Bytes counts;
  main.SaveIndex(index, &counts);
  auto counts_job =
      std::find_if(jobs.begin(), jobs.end(), [](const detail::PackJob& job) { return job.posting_counts; });
  // The two blocks are deflated side by side: they are the last work of a pack and no other
  // thread is busy then.
  Bytes counts_block;
  {
    // The thread joins at the end of this scope, so counts_block is finished before it is read
    // below. It uses only counts and counts_block, while this thread works on index and out.
    std::jthread counts_encoder([&counts, &counts_block, has_counts = counts_job != jobs.end()] {
      // Like the index's word lists, the counts gain from the strongest level and are small.
      if (has_counts) BlockEncoder(html::kIndexListLevel).WriteBlock(counts, counts_block);
    });
    // The index stream is data, not markup: it takes the level of the book's other files.
    BlockEncoder(FileLevel(level)).WriteBlock(index, out);
  }
  if (counts_job != jobs.end()) {
    uint64_t counts_at = position();
    QUILLET_TRY(check_offset(counts_at));
    // The block lies after the index, but its offset goes into the slot that its name got in the
    // sorted list.
    offsets[static_cast<size_t>(counts_job - jobs.begin())] = static_cast<uint32_t>(counts_at);
    append_bytes(out, counts_block);
  }
  QUILLET_TRY(flush());

  Bytes table;
  for (uint32_t offset : offsets) append_le<uint32_t>(table, offset);
  QUILLET_TRY(file.WriteAt(table_at, table));
  Bytes field;
  append_le<uint32_t>(field, static_cast<uint32_t>(index_at));
  // The field's place is relative to the archive, while the value stored in it counts from the
  // start of the file.
  QUILLET_TRY(file.WriteAt(start + format::kArchiveIndexOffsetAt, field));

  stats.pages = main.PageCount();
  stats.words = main.WordCount();
  stats.bytes_out = position() - start;
  return stats;
}

// Takes the slots strictly in job order, so the blocks land in file-list order whatever order the
// pipeline finishes them in.
quillet::Status ArchiveWriter::Impl::write_entries(const std::vector<detail::PackJob>& jobs,
                                                   std::vector<uint32_t>& offsets, html::SearchIndexBuilder& main,
                                                   BuildStats& stats, const BuildProgress& progress) {
  // hardware_concurrency may return 0, which becomes 1. With 16 cores and 3 jobs the count is
  // min(4, 3) = 3; with no jobs it is still 1.
  size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  detail::PackPipeline pipeline(jobs, level, std::min(workers, std::max<size_t>(jobs.size(), 1)));
  PackProgress done;
  done.files_total = jobs.size();
  // The same listed sizes are added to bytes_done below, also for a missing file, so it ends at
  // bytes_total even if files changed in the meantime.
  for (const detail::PackJob& job : jobs) done.bytes_total += job.size;
  for (size_t e = 0; e < jobs.size(); ++e) {
    detail::PackSlot& slot = pipeline.Take(e);
    if (slot.error) return *slot.error;
    // A missing file writes no block and keeps offset 0, but its number stays in use so that later
    // entries do not shift.
    if (!slot.missing) {
      uint64_t offset = position();
      QUILLET_TRY(check_offset(offset));
      offsets[e] = static_cast<uint32_t>(offset);
      append_bytes(out, slot.block);
      stats.files += 1;
      stats.bytes_in += slot.bytes_in;
      if (slot.page.indexed) main.AddProcessed(static_cast<int>(e), slot.page);
    }
    pipeline.Release(e);
    if (out.size() >= kFlushSize) QUILLET_TRY(flush());
    done.files_done = e + 1;
    done.bytes_done += jobs[e].size;
    if (progress) progress(done);
  }
  return flush();
}

ArchiveWriter::ArchiveWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ArchiveWriter::~ArchiveWriter() = default;

Result<std::unique_ptr<ArchiveWriter>> ArchiveWriter::OpenAppend(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  auto file = base::File::Open(path, base::FileMode::Create);
  if (!file) return file.error();
  impl->file = std::move(*file);
  auto size = impl->file.Size();
  if (!size) return size.error();
  // Create mode keeps existing contents, so a file of 5000 bytes gets its archive at offset 5000.
  impl->start = *size;
  return std::unique_ptr<ArchiveWriter>(new ArchiveWriter(std::move(impl)));
}

void ArchiveWriter::SetLimits(const WriterLimits& limits) { m_impl->limits = limits; }
// Values out of range move to the nearest bound: 0 becomes 1 and 20 becomes 12.
void ArchiveWriter::SetLevel(int level) { m_impl->level = std::clamp(level, 1, 12); }

Result<BuildStats> ArchiveWriter::BuildFrom(const std::string& root, const BuildProgress& progress) {
  m_impl->out.clear();
  m_impl->flushed = 0;
  auto stats = m_impl->build(root, progress);
  m_impl->out.clear();
  if (!stats) {
    // Leave the file as it was before the archive began; a truncation failure cannot add to that.
    (void)m_impl->file.Truncate(m_impl->start);
  }
  return stats;
}

}  // namespace quillet::archive
