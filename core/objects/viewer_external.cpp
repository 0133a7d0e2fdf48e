// The viewer's root script object.
#include "core/objects/viewer_external.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/ascii.h"
#include "core/objects/book_file_path.h"
#include "core/objects/registry_object.h"
#include "core/registry/reg_proc.h"

namespace quillet::objects {
namespace {

using T = ViewerExternal;
constexpr MemberKind kGet = MemberKind::Get;
constexpr MemberKind kMethod = MemberKind::Method;

constexpr MemberInfo kMembers[] = {
    Member<&T::Registry>("Registry", 202, kGet),
    Member<&T::Dialogs>("Dialogs", 203, kGet),
    Member<&T::ProcessMessages>("ProcessMessages", 205, kMethod),
    Member<&T::Common>("Common", 206, kGet),
    Member<&T::ControlBar>("ControlBar", 201, kGet),
    Member<&T::Search>("Search", 207, kGet),
    Member<&T::Popup>("Popup", 208, kGet),
    Member<&T::ExecuteFile>("ExecuteFile", 209, kMethod),
    Member<&T::TempExtract>("TempExtract", 210, kMethod),
    Member<&T::Initialize>("Initialize", 211, kMethod),
};

constexpr const char* kSubObjectNames[] = {"Dialogs", "Common", "ControlBar", "Search", "Popup"};

// Writes all of data to fd.
bool write_all(int fd, ByteView data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data = data.subspan(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string TempExtension(std::string_view relative_url) {
  size_t dot = relative_url.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string_view ext = relative_url.substr(dot);
  // "/" counts as a separator too: an extension must never carry the file into another folder.
  if (ext.find_first_of("\\/:") != std::string_view::npos) return {};
  return ascii_lower(ext);
}

ViewerExternal::ViewerExternal(ViewerHost& host) : m_host(host) {}

ViewerExternal::~ViewerExternal() {
  for (const std::string& path : m_temp_files) ::unlink(path.c_str());
}

std::span<const MemberInfo> ViewerExternal::MemberTable() { return kMembers; }

// A book's pages reach their own book's key and no other; the test browser has no book of its own.
Result<ObjectRef> ViewerExternal::Registry() {
  std::string key = m_host.EBookKey();
  auto scope = m_host.HasBook() ? registry::KeyScope::ForBook(key) : registry::KeyScope::Unconfined();
  return ObjectRef(std::make_shared<RegistryObject>(registry::SharedRegistry::Instance(), key, scope));
}

Result<ObjectRef> ViewerExternal::Cached(SubObject which) {
  ObjectRef& slot = m_slots[static_cast<size_t>(which)];
  if (!slot) slot = m_host.CreateSubObject(which);
  if (!slot)
    return make_error(ErrorCode::Unsupported,
                      std::string(kSubObjectNames[static_cast<size_t>(which)]) + " object is not available");
  return slot;
}

Result<ObjectRef> ViewerExternal::Dialogs() { return Cached(SubObject::Dialogs); }
Result<ObjectRef> ViewerExternal::Common() { return Cached(SubObject::Common); }
Result<ObjectRef> ViewerExternal::ControlBar() { return Cached(SubObject::ControlBar); }
Result<ObjectRef> ViewerExternal::Search() { return Cached(SubObject::Search); }
Result<ObjectRef> ViewerExternal::Popup() { return Cached(SubObject::Popup); }

Status ViewerExternal::ProcessMessages() {
  m_host.ProcessMessages();
  return {};
}

Status ViewerExternal::Initialize() {
  if (!m_host.HasBook()) return make_error(ErrorCode::Unsupported, "There is no book window to initialize");
  m_host.OpenStartPages();
  return {};
}

// Book pages name files beside the book with "\" separators; only files inside the book's folder
// open, so a book cannot start a program elsewhere on the reader's disk.
Status ViewerExternal::ExecuteFile(std::string file_name) {
  auto path = ResolveBookFile(m_host.AppDir(), file_name);
  if (!path) return path.error();
  m_host.RunFile(*path);
  return {};
}

Result<std::string> ViewerExternal::TempExtract(std::string relative_url) {
  if (!m_host.HasBook()) return make_error(ErrorCode::Unsupported, "There is no book to extract files from");
  std::string ext = TempExtension(relative_url);
  std::string dir = m_host.SystemTempDir();
  // O_EXCL claims the first free name atomically, so two roots (or programs) never share a file.
  std::string path;
  int fd = -1;
  for (int n = 0; fd < 0; ++n) {
    path = dir + "bktmp" + std::to_string(n) + ext;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST)
      return make_error(ErrorCode::Io, "Cannot create file \"" + path + "\". " + std::strerror(errno));
  }
  m_temp_files.push_back(path);
  for (char& c : relative_url)
    if (c == '/') c = '\\';
  auto data = m_host.ExtractEntry("eBook\\" + relative_url);
  bool written = data && write_all(fd, *data);
  int saved_errno = errno;
  bool closed = ::close(fd) == 0;
  if (!data) return data.error();
  if (!written || !closed)
    return make_error(ErrorCode::Io, "Cannot write file \"" + path + "\". " + std::strerror(saved_errno));
  return path;
}

}  // namespace quillet::objects
