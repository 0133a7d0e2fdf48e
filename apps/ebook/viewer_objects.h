// ViewerObjects: makes the viewer's Common, Dialogs and ControlBar objects and is their window:
// the control bar's window operations, history, printing and page reading over the viewer window.
#pragma once

#include <functional>
#include <memory>

#include "apps/ebook/bookmarks_menu.h"

#include "core/objects/control_bar_object.h"
#include "core/objects/viewer_host.h"
#include "gtk/dialogs/choosers.h"

namespace quillet::ebook {

class ViewerWindow;

class ViewerObjects : public objects::ControlBarWindow {
 public:
  // The window must outlive this object and every object it makes.
  explicit ViewerObjects(ViewerWindow& window);
  ~ViewerObjects() override;

  // A new Common, Dialogs or ControlBar object; nullptr for the others.
  objects::ObjectRef Create(objects::SubObject which);

  // ControlBarWindow
  void OpenLeftPanel() override;
  void CloseLeftPanel() override;
  void SelectSearchPane() override;
  void SelectContentsPane() override;
  void NotifySearchOpen() override;
  void NotifySearchClose() override;
  bool LeftPanelShown() const override;
  bool SearchPaneVisible() const override;
  Status GoBack() override;
  Status GoForward() override;
  Status PrintMainPage() override;
  void ReadMainPageText(std::function<void(objects::PageText)> done) override;
  std::optional<objects::ShownPage> MainPage() const override;
  Status OpenInMainPane(const std::string& location) override;
  void FocusSearchPane() override;
  void ShowBookmarksMenu(const objects::MenuAnchor& anchor, objects::BookmarksMenuModel model,
                         std::function<Status(objects::BookmarkChoice)> chosen) override;

 private:
  struct MenuRequest;
  static gboolean show_menu_when_idle(gpointer data);

  ViewerWindow& m_window;
  dialogs::Choosers m_choosers;
  // The book's bookmarks, shared by every control-bar object and the menu's choices.
  std::shared_ptr<objects::Bookmarks> m_bookmarks;
  BookmarksMenu m_bookmarks_menu;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quillet::ebook
