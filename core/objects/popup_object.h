// PopupObject: window.external.Popup, which shows a page in the small borderless popup window.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/objects/popup_host.h"
#include "core/objects/script_names.h"

namespace quillet::objects {

// Stateless: every Popup object acts on the one popup window of the program, which the program
// owns; once it has gone, the members fail.
class PopupObject : public ScriptObject {
 public:
  explicit PopupObject(std::weak_ptr<PopupHost> host);

  std::string_view ClassName() const override { return "Popup"; }
  std::span<const MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const MemberInfo> MemberTable();

  // ShowPopupPage on the program's popup.
  Status Show(std::string doc_url, int32_t left, int32_t top, int32_t width, int32_t height);
  // Hides the window; its page stays loaded.
  Status Hide();

 private:
  std::weak_ptr<PopupHost> m_host;
};

// The show sequence of every popup: loads the page, hides the window (it may show an earlier
// page), then shows it at `requested`, kept on the work area (viewer::AdjustPopupRect), and
// activates it.
void ShowPopupPage(PopupHost& host, const std::string& url, const viewer::Rect& requested);

}  // namespace quillet::objects
