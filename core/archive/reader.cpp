/*
 * Opens an archive at a given offset, loads its lists into memory and decodes single blocks on
 * request. Loading goes through header, directory list, file list and offset table, each starting
 * where the one before ended. A lookup folds the path to lower case, finds the directory's index,
 * puts that index's two-byte code before the name and searches the file list; the entry found
 * gives the block's offset in the file. Reads share one decoder and one payload buffer, so calls
 * that decode through the same reader must not run at the same time.
 */
#include "core/archive/reader.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/archive/block.h"
#include "core/archive/dir_code.h"
#include "core/archive/format.h"
#include "core/archive/string_list.h"
#include "core/base/ascii.h"
#include "core/base/file.h"
#include "core/base/lines.h"

namespace quillet::archive {
namespace {

// A directory or file list is text of a few bytes per entry; a list that inflates beyond this is
// damage, not a book.
constexpr size_t kMaxListBytes = size_t{64} << 20;

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

}  // namespace

struct ArchiveReader::Impl {
  base::File file;
  uint64_t file_size = 0;
  size_t max_block_output = kMaxBlockOutput;  // PlausibleBlockOutput of the archive's size
  ArchiveStatus status = ArchiveStatus::Ok;
  std::vector<std::string> dir_list;
  std::unordered_map<std::string, int> dir_lookup;  // folded directory path to its first index
  SortedNameList file_list;                         // object: absolute offset, 0 when absent
  // Counted from the start of the file, not of the archive; 0 when there is no index.
  uint32_t index_offset = 0;
  std::optional<Bytes> index_data;
  std::string not_found_path;
  BlockDecoder decoder;
  Bytes payload;  // reused for every block read

  // Decodes the block at `offset` into `out`; returns the offset behind it.
  Result<uint64_t> read_block(uint64_t offset, Bytes& out) { return read_block(offset, out, max_block_output); }
  Result<uint64_t> read_block(uint64_t offset, Bytes& out, size_t limit) {
    out.clear();
    std::byte head_bytes[format::kBlockHeadSize];
    // Comparing the offset first keeps the unsigned subtraction from wrapping; in a 100-byte file,
    // offset 95 leaves 5 bytes and is refused.
    if (offset > file_size || file_size - offset < format::kBlockHeadSize)
      return make_error(ErrorCode::Corrupt,
                        "block head runs past the end of the file at offset " + std::to_string(offset), file.path());
    QUILLET_TRY(file.ReadAt(offset, head_bytes));
    BlockHead head = ParseBlockHead(ByteView(head_bytes, format::kBlockHeadSize));
    uint64_t body = offset + format::kBlockHeadSize;
    if (file_size - body < head.length)
      return make_error(ErrorCode::Corrupt,
                        "block at offset " + std::to_string(offset) + " runs past the end of the file", file.path());
    // The length was checked against the bytes left, so a damaged one cannot ask for more memory
    // than the file has bytes.
    payload.resize(head.length);
    QUILLET_TRY(file.ReadAt(body, payload));
    auto decoded = decoder.DecodePayload(head.flags, payload, out, limit);
    if (!decoded) {
      Error e = decoded.error();
      e.context = file.path() + " at offset " + std::to_string(offset);
      return e;
    }
    return body + head.length;
  }

  quillet::Status load(uint64_t start) {
    // The archive is everything from its start to the end of the file; nothing in it can
    // plausibly inflate beyond what PlausibleBlockOutput allows an archive of that size.
    max_block_output = PlausibleBlockOutput(start < file_size ? file_size - start : 0);
    std::byte header[format::kArchiveHeaderSize] = {};
    auto got = file.ReadSomeAt(start, header);
    if (!got) return got.error();
    if (start > file_size || *got < format::kArchiveMagicAt + format::kArchiveMagic.size() ||
        as_text(ByteView(header + format::kArchiveMagicAt, format::kArchiveMagic.size())) != format::kArchiveMagic) {
      // Not an error: the lists stay empty, so lookups find nothing and the caller sees the
      // status.
      status = ArchiveStatus::WrongMagic;
      return {};
    }
    // The magic has matched by now, so a file that ends within the next bytes is a cut archive,
    // not a foreign one.
    if (*got < format::kArchiveWidthAt) return make_error(ErrorCode::Corrupt, "archive header cut short", file.path());
    if (load_le<uint32_t>(header + format::kArchiveVersionAt) != format::kArchiveVersion) {
      status = ArchiveStatus::WrongVersion;
      return {};
    }
    if (*got < format::kArchiveIndexOffsetAt)
      return make_error(ErrorCode::Corrupt, "archive header cut short", file.path());
    uint64_t pos = start + format::kArchiveIndexOffsetAt;
    // With any other width no index offset is read: the directory list is then expected at byte 12
    // of the archive instead of 16, and index_offset stays 0.
    if (load_le<uint32_t>(header + format::kArchiveWidthAt) == format::kIndexOffsetWidth) {
      if (*got < format::kArchiveHeaderSize)
        return make_error(ErrorCode::Corrupt, "archive header cut short", file.path());
      index_offset = load_le<uint32_t>(header + format::kArchiveIndexOffsetAt);
      pos += format::kIndexOffsetWidth;
    }

    Bytes text;
    const size_t list_limit = std::min(kMaxListBytes, max_block_output);
    auto after_dirs = read_block(pos, text, list_limit);
    if (!after_dirs) return after_dirs.error();
    // Directory codes reach 28672 directories; a longer list is damage, and counting first keeps
    // a list of empty lines from costing far more memory than its text.
    if (CountLines(as_text(text)) > static_cast<size_t>(format::kMaxDirectories))
      return make_error(ErrorCode::Corrupt, "directory list longer than an archive can code", file.path());
    dir_list = split_lines(as_text(text));
    // Of directories that fold to the same path the first index wins, as emplace leaves an
    // existing key alone; dir_list keeps the stored case for EntryPath.
    for (size_t i = 0; i < dir_list.size(); ++i) dir_lookup.emplace(ascii_lower(dir_list[i]), static_cast<int>(i));

    auto after_files = read_block(*after_dirs, text, list_limit);
    if (!after_files) return after_files.error();
    // Every line has a 4-byte offset in the file: the file's size bounds the list.
    uint64_t table = *after_files;
    // Dividing the bytes left avoids multiplying the line count: 10 bytes hold two offsets, so
    // three lines are refused. The subtraction cannot wrap, since read_block has checked that the
    // block ends within the file.
    if ((file_size - table) / 4 < CountLines(as_text(text)))
      return make_error(ErrorCode::Corrupt, "offset table runs past the end of the file", file.path());
    std::vector<std::string> lines = split_lines(as_text(text));
    // Gives the inflated text back before the offsets are allocated; the lines are copies.
    text = Bytes();
    Bytes offsets(lines.size() * 4);
    QUILLET_TRY(file.ReadAt(table, offsets));
    file_list.Reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      file_list.Add(std::move(lines[i]), load_le<uint32_t>(offsets.data() + 4 * i));
    return {};
  }

  // Entry number of a folded archive path.
  std::optional<uint32_t> find(std::string_view folded) const {
    // Splits at the last separator: docs\img\a.png gives docs\img and a.png, while a.png and
    // \a.png both give the empty directory path.
    size_t cut = folded.rfind(format::kArchivePathSeparator);
    std::string_view dir = cut == std::string_view::npos ? std::string_view() : folded.substr(0, cut);
    std::string_view name = cut == std::string_view::npos ? folded : folded.substr(cut + 1);
    auto it = dir_lookup.find(std::string(dir));
    if (it == dir_lookup.end() || it->second >= format::kMaxDirectories) return std::nullopt;
    // File lines begin with the directory's code: index 130 gives the bytes 33 and 34, and the
    // name follows.
    std::string key = IndexToCode(it->second);
    key.append(name);
    auto hit = file_list.Find(key);
    if (!hit.found) return std::nullopt;
    return static_cast<uint32_t>(hit.index);
  }

  quillet::Status extract(std::string_view path, Bytes& out) {
    out.clear();
    std::string folded = ascii_lower(path);
    if (folded.empty()) return {};
    if (auto entry = find(folded)) {
      uint32_t offset = file_list[*entry].object;
      // An entry with offset 0 has no data, and one at or past the file's end cannot be read; both
      // fall through to the not-found path.
      if (offset > 0 && offset < file_size) {
        auto done = read_block(offset, out);
        if (!done) return done.error();
        return {};
      }
    }
    std::string fallback = ascii_lower(not_found_path);
    // Recurses at most once: in the second call the folded path equals the fallback, so a missing
    // not-found page ends in empty output. An unset path is empty and returns at once.
    if (fallback != folded) return extract(fallback, out);
    return {};
  }
};

ArchiveReader::ArchiveReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ArchiveReader::~ArchiveReader() = default;

Result<std::unique_ptr<ArchiveReader>> ArchiveReader::OpenRead(const std::string& path, uint64_t archive_start) {
  auto impl = std::make_unique<Impl>();
  auto file = base::File::Open(path, base::FileMode::Read);
  if (!file) return file.error();
  impl->file = std::move(*file);
  auto size = impl->file.Size();
  if (!size) return size.error();
  impl->file_size = *size;
  QUILLET_TRY(impl->load(archive_start));
  return std::unique_ptr<ArchiveReader>(new ArchiveReader(std::move(impl)));
}

ArchiveStatus ArchiveReader::Status() const { return m_impl->status; }
size_t ArchiveReader::MaxBlockOutput() const { return m_impl->max_block_output; }
const std::string& ArchiveReader::FileName() const { return m_impl->file.path(); }
size_t ArchiveReader::EntryCount() const { return m_impl->file_list.Count(); }

Result<Bytes> ArchiveReader::Extract(std::string_view archive_path) {
  Bytes out;
  QUILLET_TRY(m_impl->extract(archive_path, out));
  return out;
}

std::optional<uint32_t> ArchiveReader::FindEntry(std::string_view archive_path) const {
  std::string folded = ascii_lower(archive_path);
  if (folded.empty()) return std::nullopt;
  auto entry = m_impl->find(folded);
  if (!entry) return std::nullopt;
  uint32_t offset = m_impl->file_list[*entry].object;
  // The same test as in extract, so an entry is reported only when extract would read its own
  // block and not the substitute.
  if (offset == 0 || offset >= m_impl->file_size) return std::nullopt;
  return entry;
}

std::string ArchiveReader::EntryPath(uint32_t entry) const {
  if (entry >= m_impl->file_list.Count()) return {};
  const std::string& line = m_impl->file_list[entry].text;
  if (line.size() < format::kDirCodeSize) return {};
  std::string name = line.substr(format::kDirCodeSize);
  std::string dir = DirName(CodeToIndex(line));
  // A directory index outside the list leaves the bare name; a root file has an empty directory
  // path and so gets a leading separator.
  if (dir == ":") return name;
  return dir + format::kArchivePathSeparator + name;
}

std::string ArchiveReader::DirName(int dir_index) const {
  if (dir_index < 0 || static_cast<size_t>(dir_index) >= m_impl->dir_list.size()) return ":";
  return m_impl->dir_list[static_cast<size_t>(dir_index)];
}

Result<ByteView> ArchiveReader::IndexStream() {
  if (!m_impl->index_data) {
    Bytes data;
    if (m_impl->index_offset != 0) {
      auto done = m_impl->read_block(m_impl->index_offset, data);
      // On failure index_data stays unset, so the next call tries to decode again.
      if (!done) return done.error();
    }
    m_impl->index_data = std::move(data);
  }
  // The view points into the reader's own buffer, which is not replaced once set, and must not
  // outlive the reader.
  return ByteView(*m_impl->index_data);
}

void ArchiveReader::SetNotFoundPath(std::string path) { m_impl->not_found_path = std::move(path); }
const std::string& ArchiveReader::NotFoundPath() const { return m_impl->not_found_path; }

}  // namespace quillet::archive
