// RecentProjects: the compiler's last project files, in the registry.
#include "core/objects/compiler/recent_projects.h"

#include <algorithm>

#include "core/base/file.h"

namespace quillet::compiler_objects {
namespace {

using registry::RootKey;

// The stored text uses line breaks as separators, so a path holding one would come back as two
// entries. Parsing and Add both apply this test, so whatever Add stores passes again when it is
// read.
bool keepable(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

std::vector<std::string> ParseRecentProjects(std::string_view text) {
  std::vector<std::string> list;
  while (!text.empty() && list.size() < kMaxRecentProjects) {
    const size_t end = text.find('\n');
    // On a last line without a line break, `end` is npos and substr takes all that is left, so
    // that line counts too.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // "/a\n/b\r\n/a\nc" gives {"/a", "/b"}: the second "/a" is a duplicate and "c" is relative.
    // Skipped lines don't count towards the limit.
    if (keepable(line) && std::find(list.begin(), list.end(), line) == list.end()) list.emplace_back(line);
  }
  return list;
}

std::string SerializeRecentProjects(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& path : list) text += path + "\n";
  return text;
}

RecentProjects::RecentProjects(registry::SharedRegistry& registry, std::string key)
    : m_registry(registry), m_key(std::move(key)) {}

std::vector<std::string> RecentProjects::List() const {
  // A value that can't be read gives an empty list, not an error.
  auto text = m_registry.ReadRegString(RootKey::CurrentUser, m_key, kRecentProjectsValue);
  return text ? ParseRecentProjects(*text) : std::vector<std::string>();
}

Status RecentProjects::Add(const std::string& path) {
  if (!keepable(path)) return {};
  std::vector<std::string> list = List();
  // Erasing first turns a listed path into a move: adding "/b" to {"/a", "/b"} gives {"/b", "/a"}.
  // Only a new path can make an eleventh entry, and then the oldest one falls off the end.
  std::erase(list, path);
  list.insert(list.begin(), path);
  if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
  return Store(list);
}

Status RecentProjects::Remove(const std::string& path) {
  std::vector<std::string> list = List();
  // Nothing was erased, so the registry isn't written.
  if (std::erase(list, path) == 0) return {};
  return Store(list);
}

Status RecentProjects::Store(const std::vector<std::string>& list) {
  // The key is made before the value is written into it, so the first store works on a registry
  // without the key.
  if (auto made = m_registry.EnsureRegKey(RootKey::CurrentUser, m_key); !made) return made.error();
  auto written =
      m_registry.WriteRegString(RootKey::CurrentUser, m_key, kRecentProjectsValue, SerializeRecentProjects(list));
  if (!written) return written.error();
  return {};
}

RecentChoice ChooseRecent(RecentProjects& recent, const std::string& path) {
  if (base::FileExists(path)) return {path, {}};
  (void)recent.Remove(path);
  return {{}, path + " is no longer there; it was taken off the recent projects."};
}

std::string ReopenAtStart(RecentProjects& recent, std::string& note) {
  const std::vector<std::string> list = recent.List();
  if (list.empty()) return {};
  if (base::FileExists(list.front())) return list.front();
  // Only the first entry is tried; the one after it isn't opened in its place.
  note = "The last project, " + list.front() + ", is no longer there.";
  (void)recent.Remove(list.front());
  return {};
}

}  // namespace quillet::compiler_objects
