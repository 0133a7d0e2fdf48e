// Fuzzes the archive reader: open an archive at offset 0 of the input, extract a few paths, list
// every entry and decode the index.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/archive/reader.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = quillet::fuzz::write_input("archive", data, size);
  if (path.empty()) return 0;
  auto opened = quillet::archive::ArchiveReader::OpenRead(path, 0);
  if (!opened) return 0;
  auto& arch = *opened;
  arch->SetNotFoundPath("Data\\notexist.html");
  for (const char* p : {"index.html", "\\index.html", "ebook\\index.html", "Data\\ebook.cfg", "a\\b\\c", ""})
    (void)arch->Extract(p);
  for (uint32_t e = 0; e < arch->EntryCount(); ++e) {
    std::string entry = arch->EntryPath(e);
    if (!entry.empty()) (void)arch->Extract(entry);
  }
  (void)arch->IndexStream();
  (void)arch->IndexStream();
  return 0;
}
