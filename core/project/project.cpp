// Project: parameters, project file, new-project defaults and the notices to the pages.
#include "core/project/project.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include <filesystem>
#include "core/base/file.h"

#include "core/base/ascii.h"
#include "core/config/book_config.h"
#include "core/project/out_file_path.h"
#include "core/project/project_file.h"

namespace quillet::project {
namespace {

// Keeps the compiler's open project in memory and carries it through new, open, edit, rebase and
// save. Parameters live in m_params, and relative path values among them only have meaning
// together with m_base_dir, so the two have to change together. Operations read or write files
// first and replace the project's state on success, then tell the pages through the host, which
// lets a page that reads back see the new values. SetParam is the usual way in for edits; opening
// and rebasing write the parameters directly to avoid modify notices.
constexpr uint32_t kIdLimit = 999999999;  // identifiers are drawn below this

// "?" and the query a page is opened with, every byte outside letters, digits, "-._~", escapes
// ("%") and the separators "=" and "&" escaped, so that the query cannot change which page loads
// ("#", "/", blanks); empty for an empty query.
std::string address_query(std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (query.empty()) return {};
  std::string out = "?";
  for (const char c : query) {
    const auto byte = static_cast<unsigned char>(c);
    // isalnum is undefined for negative values, hence the unsigned byte. "%" passes through so
    // that a query which is already escaped is not escaped twice.
    if (std::isalnum(byte) || std::string_view("-._~%=&").find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      // The high four bits come first: "#" is 0x23 and becomes "%23".
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// The folder part of a path with its "/"; empty when the path has none.
std::string folder_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Tells RebasePaths which values depend on the base folder. Empty and absolute values do not, so
// they are left alone.
bool is_relative_path_value(std::string_view key, std::string_view value) {
  if (value.empty() || value.front() == '/') return false;
  // Shorter values mean "none" for these keys: no icon, the application's Temp folder.
  if (key == "IconFile" && value.size() <= 1) return false;
  if (key == "TempDir" && value.size() < 4) return false;
  return true;
}

// The parameters as a project file in `folder` holds them: an absolute path value of kPathKeys
// that lies below the folder is written relative to it, so that the folder can move or travel
// with its project. Values outside it stay absolute.
ProjectParams with_paths_below_relative(const ProjectParams& params, const std::string& folder) {
  ProjectParams out = params;
  // Without an absolute folder there is nothing to compare absolute values with, so the copy goes
  // out unchanged.
  if (folder.empty() || folder.front() != '/') return out;
  for (const char* key : kPathKeys) {
    const std::string value = GetCfgValue(params, "Compiler", key);
    // The folder ends in "/", so "/b/" does not match "/bc/x". A value equal to the folder stays
    // absolute, as its relative form would be empty and read as no value.
    if (value.size() <= folder.size() || value.compare(0, folder.size(), folder) != 0) continue;
    const std::string rest = value.substr(folder.size());
    // "a/../../x" would not stay below the folder once written relative; keep such values whole.
    if (rest.front() == '/' || rest == ".." || rest.starts_with("../") || rest.find("/../") != std::string::npos) {
      continue;
    }
    // Only the copy is changed. With the folder "/b/", the value "/b/out/x" is written as "out/x",
    // while the open project keeps the absolute form.
    out.set(config::ParamName("Compiler", key), rest);
  }
  return out;
}

struct Default {
  const char* section;
  const char* key;
  const char* value;
};

}  // namespace

std::string FormatBookId(uint32_t n) {
  char text[16];
  // The precision pads with zeros: 42 becomes "000000042".
  std::snprintf(text, sizeof text, "%9.9u", n);
  return text;
}

Project::Project(AppFolders folders, ProjectHost& host) : m_folders(std::move(folders)), m_host(host) {
  const auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // The lambda owns the engine and is mutable because each draw advances the engine's state. The
  // clock is mixed in with the random device, so the seed does not rest on either alone.
  m_id_source = [engine = std::mt19937_64(seed ^ std::random_device{}())]() mutable {
    return static_cast<uint32_t>(std::uniform_int_distribution<uint32_t>(0, kIdLimit - 1)(engine));
  };
}

std::string ResolveProjectPath(std::string_view base_dir, std::string_view value) {
  // The parts are simply joined, which is why base_dir must end in "/". Nothing is normalised:
  // "/b/" and "../x" give "/b/../x".
  if (value.empty() || value.front() == '/' || base_dir.empty()) return std::string(value);
  return std::string(base_dir) + std::string(value);
}

std::string ProjectSnapshot::GetParam(std::string_view section, std::string_view key) const {
  return GetCfgValue(params, section, key);
}

ProjectSnapshot Project::Snapshot() const { return ProjectSnapshot{m_params, m_file_path, m_base_dir, m_folders}; }

void Project::RebasePaths(const std::string& folder) {
  namespace fs = std::filesystem;
  std::string target = folder;
  if (!target.empty() && target.back() != '/') target += '/';
  // With no old base there is no place to preserve, and with no new one there is nothing to be
  // relative to. In both cases the values keep their text and only the base changes.
  if (m_base_dir.empty() || target.empty()) {
    m_base_dir = target;
    return;
  }
  std::error_code ec;
  // Both bases are made absolute and normal first, so that two spellings of one folder compare
  // equal and a relative base such as "books/" can be compared at all.
  const fs::path old_base = fs::absolute(m_base_dir, ec).lexically_normal();
  const fs::path new_base = fs::absolute(target, ec).lexically_normal();
  bool changed = false;
  if (old_base != new_base) {
    for (const char* key : kPathKeys) {
      const std::string value = GetParam("Compiler", key);
      if (!is_relative_path_value(key, value)) continue;
      // Moving from "/a/b/" to "/a/c/", the value "cover.ico" names "/a/b/cover.ico" and becomes
      // "../b/cover.ico". The work is purely on the text, so the file need not exist.
      const fs::path place = (old_base / value).lexically_normal();
      fs::path moved = place.lexically_relative(new_base);
      // An empty result means that no relative form can be made, and the absolute place is stored
      // instead.
      std::string text = moved.empty() ? place.string() : moved.string();
      // A folder value keeps its trailing "/" so that it still reads as a folder.
      if (value.back() == '/' && text.back() != '/') text += '/';
      if (text == value) continue;
      // The dereference relies on a key with a non-empty value having a line; empty values were
      // skipped above.
      const auto line = m_params.find(config::ParamName("Compiler", key));
      const std::string& old_line = m_params.lines()[*line];
      // Only the text after the first "=" is replaced, so the name stays as the line spells it.
      // Writing the line directly instead of calling SetParam is what keeps the modify notice from
      // being sent.
      m_params.lines()[*line] = old_line.substr(0, old_line.find('=') + 1) + text;
      changed = true;
    }
  }
  m_base_dir = target;
  // One message after the loop covers all rewritten values, and the new base is already in place
  // when the page reads them.
  if (changed) Tell(PagePane::Browser, "InitVals();");
}

std::string Project::GetParam(std::string_view section, std::string_view key) const {
  return GetCfgValue(m_params, section, key);
}

// Stores first and notifies afterwards, so a page handler that reads the parameter gets the new
// value. The output-file notice precedes the modify notice, and m_notify_enabled holds back only
// the latter. Setting the value already held sends neither.
void Project::SetParam(std::string_view section, std::string_view key, std::string_view value) {
  const std::string name = config::ParamName(section, key);
  if (m_params.value(name) == value) return;
  m_params.set(name, value);
  if (section == "Compiler" && key == "OutEXEFile") NotifyOutFileChange();
  if (m_notify_enabled) Tell(PagePane::ControlBar, "onModify();");
}

void Project::SetParamNoModify(std::string_view section, std::string_view key, std::string_view value) {
  // The flag is set to true afterwards rather than restored, so this is meant for calls made while
  // notices are on.
  m_notify_enabled = false;
  SetParam(section, key, value);
  m_notify_enabled = true;
}

void Project::NotifyOutFileChange() {
  const std::string path = GetParam("Compiler", "OutEXEFile");
  // A stored value of seven characters or fewer counts as no output file, without a look at the
  // disk. The length is taken before the path is resolved.
  const bool exists = path.size() > 7 && base::FileExists(ResolvePath(path));
  Tell(PagePane::ControlBar, exists ? "onOutFileChange(true);" : "onOutFileChange(false);");
}

void Project::SetProjectFilePath(std::string path) {
  // The path is stored before the notice, so the page can ask for it while handling the call.
  m_file_path = std::move(path);
  Tell(PagePane::ControlBar, "onFilePathChange();");
}

std::string Project::ProjectFileName() const {
  const size_t slash = m_file_path.rfind('/');
  return slash == std::string::npos ? m_file_path : m_file_path.substr(slash + 1);
}

void Project::SetDefaults() {
  // The table below holds bare pointers into these three strings, so they must be named locals
  // that live until the loop has finished.
  const std::string vendor = config::kVendorHomepage;
  const std::string out_file = GenOutFilePath(m_folders, kUntitledBookName);
  const std::string bottom_text = "Powered by eBook Quillet - " + vendor;
  const Default defaults[] = {
      {"Common", "Author", "Author Name"},
      {"Common", "Homepage", "http://"},
      {"Common", "Contact", "mailto:"},
      {"Common", "Reviews", "http://"},
      {"Common", "QuilletHomepage", vendor.c_str()},
      {"Compiler", "OutEXEFileEdited", "0"},
      {"Compiler", "OutEXEFile", out_file.c_str()},
      {"Compiler", "ControlBarSubDir", kDefaultTemplateName},
      {"Compiler", "SearchSubDir", kDefaultTemplateName},
      {"Common", "Copyright", "Copyright &copy; eBook Quillet<br>All rights reserved."},
      {"Window", "Minimize", "1"},
      {"Window", "Maximize", "1"},
      {"Window", "Resizable", "1"},
      {"Window", "MinLeftPanelWdt", "150"},
      {"Window", "MinRightPanelWdt", "450"},
      {"Window", "MinHgt", "400"},
      {"Window", "InitHgt", "460"},
      {"Window", "InitWdt", "760"},
      {"Window", "InitWdtL", "260"},
      {"Window", "RestoreSize", "1"},
      {"Window", "RestorePosition", "1"},
      {"Brsr", "DisableAltKeys", "1"},
      {"Brsr", "DisableCtrlKeys", "1"},
      {"Brsr", "DisableSelection", "1"},
      {"Brsr", "DisableDragging", "1"},
      {"Brsr", "DisableCut", "1"},
      {"Brsr", "DisableCopy", "1"},
      {"Brsr", "DisablePaste", "1"},
      {"Brsr", "DisablePrint", "1"},
      {"Brsr", "OpenLastSeenPageOnStartup", "1"},
      {"Brsr", "Enable3DBorder", "0"},
      {"Brsr", "FlatScrollBar", "0"},
      {"Brsr", "OpenExternalPages", "0"},
      {"BrsrContext", "Enabled", "1"},
      {"BrsrContext", "Cut", "0"},
      {"BrsrContext", "CutCaption", "Cut"},
      {"BrsrContext", "Copy", "0"},
      {"BrsrContext", "CopyCaption", "Copy"},
      {"BrsrContext", "Paste", "0"},
      {"BrsrContext", "PasteCaption", "Paste"},
      {"BrsrContext", "SelectAll", "0"},
      {"BrsrContext", "SelectAllCaption", "Select All"},
      {"BrsrContext", "Find", "1"},
      {"BrsrContext", "FindCaption", "Find on this page"},
      {"BrsrContext", "Print", "0"},
      {"BrsrContext", "PrintCaption", "Print"},
      {"BrsrContext", "Homepage", "1"},
      {"BrsrContext", "HomepageCaption", "Author Homepage"},
      {"BrsrContext", "Contact", "1"},
      {"BrsrContext", "ContactCaption", "Contact Author"},
      {"BrsrContext", "Quillet", "1"},
      {"BrsrContext", "QuilletCaption", "eBook Quillet"},
      {"ControlBar", "Show", "1"},
      {"ControlBar", "Height", "42"},
      {"ControlBar", "Back", "1"},
      {"ControlBar", "Forward", "1"},
      {"ControlBar", "Contents", "1"},
      {"ControlBar", "Search", "1"},
      {"ControlBar", "Print", "0"},
      {"ControlBar", "TextToSpeech", "1"},
      {"ControlBar", "Homepage", "1"},
      {"ControlBar", "Reviews", "1"},
      {"ControlBar", "Contact", "1"},
      {"ControlBar", "Quillet", "1"},
      {"Search", "HighlightEnabled", "1"},
      {"Search", "AutoHighlightColor", "1"},
      {"Search", "FixedHighlightBGColor", "00FF00"},
      {"Search", "FixedHighlightFontColor", "000000"},
      {"BottomBar", "Enabled", "1"},
      {"BottomBar", "Text", bottom_text.c_str()},
      {"BottomBar", "TextColor", "006600"},
      {"BottomBar", "URL", vendor.c_str()},
      {"ContentsBar", "Enabled", "0"},
      {"ContentsBar", "SearchBarOnly", "0"},
      {"ContentsBar", "Show", "1"},
      {"ContentsBar", "OpenExternalPages", "0"},
      {"ContentsBar", "OpenLastSeenPageOnStartup", "0"},
      {"ContentsBar", "FlatScrollBar", "0"},
      {"ContentsBar", "Splitter", "1"},
      {"ContentsBar", "SplitterColor", "999999"},
      {"ContentsBar", "SplitterWidth", "4"},
  };
  // Going through SetParam means that OutEXEFile still sends its output-file notice, even though
  // LoadNewProject has switched modify notices off.
  for (const auto& d : defaults) SetParam(d.section, d.key, d.value);
}

Status Project::LoadNewProject(const std::string& template_path) {
  std::optional<ProjectParams> loaded;
  // The template is read in full before anything is cleared, so an error return leaves the open
  // project untouched.
  if (base::FileExists(template_path)) {
    auto params = ReadProjectFile(template_path);
    if (!params) return params.error();
    loaded = std::move(*params);
  }
  m_notify_enabled = false;
  m_params.clear();
  m_base_dir.clear();
  if (loaded) {
    m_params = std::move(*loaded);
    // Relative paths in the template keep naming files beside it until the project is saved and
    // rebased.
    m_base_dir = folder_of(template_path);
  } else {
    SetDefaults();
  }
  // The values from here on replace what the template held: a new book needs its own identifier,
  // and must not take over the template's name or output file.
  ResetId();
  SetParam("Common", "EbookName", kUntitledBookName);
  SetParam("Compiler", "OutEXEFileEdited", "0");
  SetParam("Compiler", "OutEXEFile", GenOutFilePath(m_folders, kUntitledBookName));
  m_notify_enabled = true;
  return {};
}

Status Project::CreateProjectFrom(const std::string& cfg_path) {
  QUILLET_TRY(LoadNewProject(cfg_path));
  SetProjectFilePath({});
  Tell(PagePane::ControlBar, "onNew();");
  Tell(PagePane::Browser, "InitVals();");
  // Needed even though loading sets OutEXEFile: SetParam stays silent when the template already
  // held that same path.
  NotifyOutFileChange();
  return {};
}

Status Project::CreateProject() { return CreateProjectFrom(m_folders.app_default_project); }

Status Project::OpenProject(const std::string& fname) {
  // Paths are compared as written: on this system letter case tells files apart.
  if (fname == m_file_path) return {};
  if (!base::FileExists(fname)) return {};
  auto params = ReadProjectFile(fname);
  if (!params) return params.error();
  // Assigning the whole list bypasses SetParam, so opening a project does not mark it as modified.
  // For the same reason the output-file notice has to be sent explicitly below.
  m_params = std::move(*params);
  m_base_dir = folder_of(fname);
  SetProjectFilePath(fname);
  Tell(PagePane::ControlBar, "onOpen();");
  Tell(PagePane::Browser, "InitVals();");
  NotifyOutFileChange();
  return {};
}

Status Project::SaveProject(const std::string& fname) {
  // RebasePaths changes both the base and the values, so both are copied first and put back
  // together if the write fails.
  const std::string previous_base = m_base_dir;
  const ProjectParams previous = m_params;
  RebasePaths(folder_of(fname));
  const ProjectParams written = with_paths_below_relative(m_params, m_base_dir);
  if (auto saved = base::WriteFileAtomically(fname, as_bytes(written.serialize())); !saved) {
    m_params = previous;
    m_base_dir = previous_base;
    return saved;
  }
  // Reached only after a successful write, so a failed save leaves the project under its earlier
  // path.
  SetProjectFilePath(fname);
  Tell(PagePane::ControlBar, "onSave();");
  return {};
}

// The remainder keeps a replaced source within nine digits too: 999999999 would wrap to 0.
void Project::ResetId() { SetParam("Common", "EbookID", FormatBookId(m_id_source() % kIdLimit)); }

void Project::OpenPage(std::string_view page_name) {
  static constexpr const char* kPages[] = {"general", "files", "interface", "misc", "about", "check"};
  // Without a "?" mark is npos, and substr then takes the whole text as the name.
  const size_t mark = page_name.find('?');
  const std::string name = ascii_lower(page_name.substr(0, mark));
  const std::string query = mark == std::string_view::npos ? "" : address_query(page_name.substr(mark + 1));
  for (const char* page : kPages) {
    if (name == page) {
      m_host.NavigateBrowser(std::string("quillet://quillet/pages/") + page + ".html" + query);
      return;
    }
  }
}

std::string Project::GetPathParam(std::string_view section, std::string_view key) const {
  return ResolvePath(GetParam(section, key));
}

}  // namespace quillet::project
