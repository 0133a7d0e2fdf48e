// ViewerExternal: the viewer's root script object, a new one for every read of window.external.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/objects/viewer_host.h"
#include "core/scripting/script_object.h"

namespace quillet::objects {

class ViewerExternal : public ScriptObject {
 public:
  // The host must outlive every root (the window outlives its panes' documents).
  explicit ViewerExternal(ViewerHost& host);
  // Deletes the temporary files this root made; files that cannot be deleted stay silently.
  ~ViewerExternal() override;

  std::string_view ClassName() const override { return "QuilletExternal"; }
  std::span<const MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const MemberInfo> MemberTable();

  Result<ObjectRef> Registry();
  Result<ObjectRef> Dialogs();
  Status ProcessMessages();
  Result<ObjectRef> Common();
  Result<ObjectRef> ControlBar();
  Result<ObjectRef> Search();
  Result<ObjectRef> Popup();
  // Opens a file in the book's folder with the desktop's default action (ResolveBookFile decides
  // which); a name that leads out of the folder fails with its reason.
  Status ExecuteFile(std::string file_name);
  // Writes the book entry "eBook\<relative_url>" to a new file bktmp<n><ext> in the temporary
  // folder and returns its full path; the file lives as long as this root.
  Result<std::string> TempExtract(std::string relative_url);
  Status Initialize();

  const std::vector<std::string>& TempFiles() const { return m_temp_files; }

 private:
  Result<ObjectRef> Cached(SubObject which);

  ViewerHost& m_host;
  std::vector<std::string> m_temp_files;
  std::array<ObjectRef, 5> m_slots;
};

// The extension TempExtract gives a file made from relative_url: from the last "." to the end,
// lower-cased, or "" when a "\", "/" or ":" follows that ".".
std::string TempExtension(std::string_view relative_url);

}  // namespace quillet::objects
