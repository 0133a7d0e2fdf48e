// PopupObject: window.external.Popup, which shows a page in the small borderless popup window.
#include "core/objects/popup_object.h"

#include <utility>

#include "core/viewer/popup_geometry.h"

namespace quillet::objects {
namespace {

using T = PopupObject;

// Lets a page show or hide the program's popup window. Both members reach the window through a
// weak pointer and report an error once it has gone; showing then runs the shared load, hide,
// measure and show sequence.
constexpr MemberInfo kMembers[] = {
    Member<&T::Show>("Show", 201, MemberKind::Method),
    Member<&T::Hide>("Hide", 202, MemberKind::Method),
};

}  // namespace

PopupObject::PopupObject(std::weak_ptr<PopupHost> host) : m_host(std::move(host)) {}

std::span<const MemberInfo> PopupObject::MemberTable() { return kMembers; }

Status PopupObject::Show(std::string doc_url, int32_t left, int32_t top, int32_t width, int32_t height) {
  // The locked pointer keeps the host alive until the call returns, even if its owner lets go
  // meanwhile.
  auto host = m_host.lock();
  if (!host) return make_error(ErrorCode::Unsupported, "the popup window is not available");
  ShowPopupPage(*host, doc_url, viewer::Rect{left, top, width, height});
  return {};
}

Status PopupObject::Hide() {
  auto host = m_host.lock();
  if (!host) return make_error(ErrorCode::Unsupported, "the popup window is not available");
  host->HidePopup();
  return {};
}

void ShowPopupPage(PopupHost& host, const std::string& url, const viewer::Rect& requested) {
  host.NavigatePopup(url);
  host.HidePopup();
  // Measured on every show, so a changed work area counts from the next popup on.
  const viewer::Rect work = host.PopupWorkArea();
  host.ShowPopupAt(viewer::AdjustPopupRect(requested, work.width, work.height));
}

}  // namespace quillet::objects
