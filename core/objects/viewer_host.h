// ViewerHost: what the viewer's script objects need of the window that shows the book.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/base/endian.h"
#include "core/base/result.h"
#include "core/objects/script_names.h"

namespace quillet::objects {

// The cached sub-objects of the viewer root, made by the host on first read.
enum class SubObject { Dialogs, Common, ControlBar, Search, Popup };

// Implemented by the viewer window (and the test browser); faked in tests. Every call runs on the
// UI thread inside a script call; ProcessMessages and OpenStartPages may run further page events
// and script calls before they return.
class ViewerHost {
 public:
  virtual ~ViewerHost() = default;

  // Handles every pending GTK event once, then returns.
  virtual void ProcessMessages() = 0;
  // Loads the start pages into the panes (called by the init page through Initialize).
  virtual void OpenStartPages() = 0;
  // Opens a file path or an address with the desktop's default action; returns at once and
  // ignores failures.
  virtual void RunFile(const std::string& path_or_url) = 0;
  // Bytes of a book entry by archive path ("\" separators), with the not-found substitution:
  // the book archive's Extract. An error only for a damaged archive block.
  virtual Result<Bytes> ExtractEntry(std::string_view archive_path) = 0;
  // The temporary folder, ending in "/".
  virtual std::string SystemTempDir() const = 0;
  // The folder of the running program, ending in "/".
  virtual std::string AppDir() const = 0;
  // The per-book registry key below the current user (registry::MakeEBookKey).
  virtual std::string EBookKey() const = 0;
  // A new sub-object for the root's cache; nullptr while that object does not exist yet, which
  // the root reports to the page as "<Name> object is not available".
  virtual ObjectRef CreateSubObject(SubObject which) {
    (void)which;
    return nullptr;
  }
  // False in a program that shows pages without a book (the test browser): it has no archive to
  // extract from and no viewer window whose start pages could be opened.
  virtual bool HasBook() const { return true; }
};

}  // namespace quillet::objects
