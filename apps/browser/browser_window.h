// BrowserWindow: the test browser's window (address field, Go, Browse and Clear, one pane, the
// vendor link) and the host of the book script objects its pages get, without a book.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "apps/browser/browser_rules.h"
#include "core/objects/viewer_host.h"
#include "gtk/dialogs/choosers.h"
#include "gtk/host/web_host.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/popup/popup_form.h"

namespace quillet::browser {

inline constexpr const char* kAppTitle = "eBook Quillet Browser";
inline constexpr const char* kBrowserKey = "SOFTWARE\\eBook Quillet\\Browser";
inline constexpr const char* kSizeValue = "BrowserFormSettings";
// Stands for a book's own key: the values pages store through the Registry book members.
inline constexpr const char* kTestBookKey = "SOFTWARE\\eBook Quillet\\Browser\\EBook Registry";

struct BrowserOptions {
  std::string exe_path;
  BrowserArguments arguments;  // the start address and the options of the command line
};

class BrowserWindow : public objects::ViewerHost {
 public:
  explicit BrowserWindow(BrowserOptions options);
  ~BrowserWindow() override;
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  // Builds the window, restores its size, centres it, shows it and loads the start address.
  void Show();
  void Close();

  // ViewerHost
  void ProcessMessages() override;
  void OpenStartPages() override {}
  void RunFile(const std::string& path_or_url) override;
  Result<Bytes> ExtractEntry(std::string_view archive_path) override;
  std::string SystemTempDir() const override;
  std::string AppDir() const override;
  std::string EBookKey() const override { return kTestBookKey; }
  objects::ObjectRef CreateSubObject(objects::SubObject which) override;
  bool HasBook() const override { return false; }

 private:
  void build_window();
  GtkWidget* build_top_panel();
  GtkWidget* build_status_link();
  void serve_book_folder();
  void restore_size();
  void save_size();
  void load(const std::string& text);
  void browse();
  void clear_test_book();
  std::shared_ptr<popup::PopupForm> popup_window();

  static void on_activate_address(GtkEntry*, gpointer);
  static void on_go(GtkButton*, gpointer);
  static void on_browse(GtkButton*, gpointer);
  static void on_clear(GtkButton*, gpointer);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer);
  static void on_active_changed(GObject*, GParamSpec*, gpointer);
  static gboolean on_link_click(GtkWidget*, GdkEventButton*, gpointer);
  static void on_destroy(GtkWidget*, gpointer);

  BrowserOptions m_options;
  std::unique_ptr<host::WebHost> m_host;  // the pane's web context, bridge, scheme and automation
  GtkWidget* m_window = nullptr;
  GtkWidget* m_address = nullptr;
  std::unique_ptr<pane::BrowserPane> m_pane;
  std::shared_ptr<popup::PopupForm> m_popup;  // the program's one popup window, made on first use
  dialogs::Choosers m_choosers{[this] { return m_window ? GTK_WINDOW(m_window) : nullptr; }};
  int m_width = 0, m_height = 0;  // the size last seen
  bool m_resized = false;         // resized since the size was last saved
  bool m_destroyed = false;
};

}  // namespace quillet::browser
