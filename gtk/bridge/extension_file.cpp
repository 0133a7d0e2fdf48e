// The embedded web-process extension, written out where WebKit can load it.
#include "gtk/bridge/extension_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

// Start and end of the extension's bytes, placed in the program by extension_blob.cpp.
extern "C" const unsigned char quillet_bridge_extension_start[];
extern "C" const unsigned char quillet_bridge_extension_end[];

namespace quillet::bridge {
namespace {

constexpr const char* kFileName = "libquillet_bridge.so";

std::string_view embedded() {
  return {reinterpret_cast<const char*>(quillet_bridge_extension_start),
          static_cast<size_t>(quillet_bridge_extension_end - quillet_bridge_extension_start)};
}

std::string sha256(std::string_view data) {
  gchar* hex =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(data.data()), data.size());
  std::string out(hex);
  g_free(hex);
  return out;
}

Error io_error(const std::string& what, const std::string& path) {
  return make_error(ErrorCode::Io, what + ": " + std::strerror(errno), path);
}

// Creates dir (mode 0700) if missing and checks that it is a real folder of ours that nobody else
// may write into, so the library loaded from it is the one we wrote.
Status private_dir(const std::string& dir) {
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return io_error("Cannot create folder", dir);
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return io_error("Cannot inspect folder", dir);
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    return make_error(ErrorCode::Io, "Folder is not a private folder of this user", dir);
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return io_error("Cannot protect folder", dir);
  return {};
}

bool matches(const std::string& path, std::string_view want, const std::string& want_hash) {
  gchar* data = nullptr;
  gsize size = 0;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != want.size())
    return false;
  if (!g_file_get_contents(path.c_str(), &data, &size, nullptr)) return false;
  bool same = sha256({data, size}) == want_hash;
  g_free(data);
  return same;
}

}  // namespace

Result<std::string> InstallExtension(std::string_view extension) {
  std::string_view bytes = extension.empty() ? embedded() : extension;
  std::string hash = sha256(bytes);
  const char* cache = g_get_user_cache_dir();
  std::string dir = std::string(cache) + "/quillet/bridge-" + hash.substr(0, 16);
  QUILLET_TRY(private_dir(std::string(cache) + "/quillet"));
  QUILLET_TRY(private_dir(dir));
  std::string path = dir + "/" + kFileName;
  if (matches(path, bytes, hash)) return dir;

  // Write a fresh copy beside it and move it into place, so a loader never sees half a file.
  std::string temp = dir + "/.extension-XXXXXX";
  int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return io_error("Cannot write the script extension", dir);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size() && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    Error e = io_error("Cannot write the script extension", path);
    unlink(temp.c_str());
    return e;
  }
  return dir;
}

}  // namespace quillet::bridge
