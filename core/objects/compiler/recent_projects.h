// RecentProjects: the project files the compiler opened or saved last, most recent first, kept in
// the registry beside the window's other settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/registry/reg_proc.h"

namespace quillet::compiler_objects {

inline constexpr size_t kMaxRecentProjects = 10;
// A text value of the compiler's key: one absolute path a line.
inline constexpr std::string_view kRecentProjectsValue = "RecentProjects";

// The stored text as a list: absolute paths only, each once (the first kept), at most
// kMaxRecentProjects; empty lines and anything else are dropped.
std::vector<std::string> ParseRecentProjects(std::string_view text);
std::string SerializeRecentProjects(const std::vector<std::string>& list);

// The list is read from the registry on every call, so a later start sees what an earlier one
// kept.
class RecentProjects {
 public:
  RecentProjects(registry::SharedRegistry& registry, std::string key);

  std::vector<std::string> List() const;
  // Puts `path` first (moving it up when it is listed already) and keeps the ten most recent. A
  // path that a line cannot hold (relative, or with a line break) is not kept.
  Status Add(const std::string& path);
  Status Remove(const std::string& path);

 private:
  Status Store(const std::vector<std::string>& list);

  registry::SharedRegistry& m_registry;
  std::string m_key;
};

// What choosing a project from the list does: it opens when the file is there; otherwise it
// leaves the list and a note says so.
struct RecentChoice {
  std::string open;  // the project file to open, or ""
  std::string note;  // what to tell the author instead, or ""
};
RecentChoice ChooseRecent(RecentProjects& recent, const std::string& path);

// At start, when no project was named on the command line: the most recent project when it is
// still there, else "" (also for an empty list). One that is gone leaves the list and `note`
// says so; `note` is left alone otherwise.
std::string ReopenAtStart(RecentProjects& recent, std::string& note);

}  // namespace quillet::compiler_objects
