// The "quillet" URL scheme: serves archive entries to the panes of this process.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/base/endian.h"
#include "core/base/result.h"

namespace quillet::archive {
class ArchiveReader;
}

namespace quillet::protocol {

// What a request is answered with: the bytes and the archive path of the entry they are, which is
// the not-found page's when that was served instead; empty when no entry was found at all.
struct ServedEntry {
  Bytes data;
  std::string path;
};

// Reads one entry by archive path ("\" separators), with whatever not-found substitution the
// archive does. An error means the entry could not be decoded.
using EntryLoader = std::function<Result<ServedEntry>(std::string_view archive_path)>;

// The loader over an open archive, with its not-found substitution. The archive must outlive the
// registration that uses the loader.
EntryLoader ArchiveEntryLoader(archive::ArchiveReader& archive);

// Serves the scheme from a loader while it lives. WebKit keeps a scheme handler for the life of
// its context, so the scheme is made known to a context once and every registration after that
// only supplies the loader; once the registration is gone, requests fail instead of touching an
// archive that may be closed. One registration at a time per process.
class ArchiveSchemeRegistration {
 public:
  // An empty loader serves nothing: every request fails (a program without an archive).
  ArchiveSchemeRegistration(WebKitWebContext* context, EntryLoader loader);
  ~ArchiveSchemeRegistration();
  ArchiveSchemeRegistration(const ArchiveSchemeRegistration&) = delete;
  ArchiveSchemeRegistration& operator=(const ArchiveSchemeRegistration&) = delete;
};

// The entry behind a quillet address as the scheme serves it: parse, then load. Failure codes:
// those of ParseArchiveUrl, ErrorCode::NotFound without a registration or loader, and the loader's.
Result<ServedEntry> LoadEntry(std::string_view url);

}  // namespace quillet::protocol
