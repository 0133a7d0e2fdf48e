// BrowserWindow: the test browser's window and the host of its pages' script objects.
#include "apps/browser/browser_window.h"

#include <algorithm>
#include <utility>

#include "apps/browser/browser_rules.h"
#include "core/base/file.h"
#include "core/config/book_config.h"
#include "core/objects/common_object.h"
#include "core/objects/control_bar_object.h"
#include "core/objects/dialogs_object.h"
#include "core/objects/popup_object.h"
#include "core/objects/viewer_external.h"
#include "core/registry/reg_proc.h"
#include "core/viewer/page_scripts.h"
#include "core/viewer/placement_value.h"
#include "gtk/base/callback_guard.h"
#include "gtk/base/crash_log.h"
#include "gtk/shell/main_loop.h"
#include "gtk/shell/monitors.h"
#include "gtk/shell/program_path.h"
#include "gtk/shell/run_file.h"

namespace quillet::browser {
namespace {

using registry::RootKey;
using registry::SharedRegistry;

// Runs one top-level window around a web pane and answers the calls that script objects in its
// pages make, with fixed replies where a real book would be needed. Show drives the start: the
// host and pane are built first, then the scheme, size and start address are applied to them. User
// input arrives in static GTK handlers that get the window object as their data and pass the work
// to its methods. The width, height and resized flag link the size handlers to the stored setting,
// and the destroyed flag keeps later calls off a dead widget.
constexpr int kDesignWidth = 600;
constexpr int kDesignHeight = 500;
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 250;
constexpr int kTopPanelHeight = 34;

GtkWidget* picture_button(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_SMALL_TOOLBAR);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_widget_set_size_request(button, kTopPanelHeight, kTopPanelHeight);
  return button;
}

}  // namespace

BrowserWindow::BrowserWindow(BrowserOptions options) : m_options(std::move(options)) {}

BrowserWindow::~BrowserWindow() {
  // The order matters. The popup's pane is made from the main pane, so it goes first. Destroying
  // the window runs on_destroy, which still reads m_host, so the host goes last; m_pane is null by
  // then, and on_destroy skips detaching its view.
  m_popup.reset();
  m_pane.reset();
  if (m_window && !m_destroyed) gtk_widget_destroy(m_window);
  m_host.reset();
}

void BrowserWindow::Show() {
  auto& reg = SharedRegistry::Instance();
  // A key that can't be made is only logged, and the window still opens.
  for (const char* key : {kBrowserKey, kTestBookKey})
    if (auto made = reg.EnsureRegKey(RootKey::CurrentUser, key); !made)
      gtkutil::LogFailure("EnsureRegKey", made.error());
  // build_window creates m_host, m_pane and m_window, which the calls below use without creating
  // them. The start address comes last, so its page finds the scheme already served and the window
  // at its final size.
  build_window();
  serve_book_folder();
  restore_size();
  gtk_widget_show_all(m_window);
  if (!m_options.arguments.start_address.empty()) load(m_options.arguments.start_address);
}

// The scheme is known as in a book. With a book folder given, its addresses quillet://eBook/...
// are that folder's files, as the compiled book will serve them; every other request fails, as
// it does when no folder is given.
void BrowserWindow::serve_book_folder() {
  const std::string root = m_options.arguments.book_root;
  if (root.empty()) return m_host->ServeScheme(protocol::EntryLoader{});
  // The root is captured by value, so the loader doesn't depend on this method's local string
  // after it returns.
  m_host->ServeScheme([root](std::string_view path) -> Result<protocol::ServedEntry> {
    const std::optional<std::string> file = BookFolderFile(root, path);
    // A path that BookFolderFile refuses and a file that doesn't exist give the page the same
    // NotFound error, while a failed read passes on its own error.
    if (!file || !base::FileExists(*file))
      return make_error(ErrorCode::NotFound, "The book folder has no such file.", std::string(path));
    auto bytes = base::ReadWholeFile(*file);
    if (!bytes) return bytes.error();
    return protocol::ServedEntry{std::move(*bytes), std::string(path)};
  });
}

void BrowserWindow::Close() {
  // m_window keeps its old pointer after destruction, so m_destroyed is what makes a second Close
  // do nothing.
  if (m_window && !m_destroyed) gtk_widget_destroy(m_window);
}

void BrowserWindow::build_window() {
  host::WebHostOptions web;
  web.app_name = "browser";
  web.automation = m_options.arguments.automation;
  // Pages from disk and from the product's own scheme get the script root; a page reached over
  // the network gets none, so it cannot write the user's store or open file dialogs.
  web.bridge.schemes = {"quillet", "file"};
  // The second function looks m_pane up at each call because the pane doesn't exist yet: the host
  // itself makes it further down.
  m_host = std::make_unique<host::WebHost>(
      web, [this](WebKitWebView*) -> scripting::ObjectRef { return std::make_shared<objects::ViewerExternal>(*this); },
      [this]() -> WebKitWebView* { return m_pane ? m_pane->view() : nullptr; });

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const std::string& title = m_options.arguments.title;
  gtk_window_set_title(GTK_WINDOW(m_window), title.empty() ? kAppTitle : title.c_str());
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  // The handlers get this as a plain pointer, so the object must outlive the widget; the
  // destructor ensures that by destroying a window that is still open.
  g_signal_connect(m_window, "destroy", G_CALLBACK(&BrowserWindow::on_destroy), this);
  g_signal_connect(m_window, "configure-event", G_CALLBACK(&BrowserWindow::on_configure), this);
  g_signal_connect(m_window, "notify::is-active", G_CALLBACK(&BrowserWindow::on_active_changed), this);

  m_pane = m_host->MakePane();
  pane::PaneSettings settings;
  settings.user_agent = pane::kProductUserAgent;
  m_pane->apply_settings(settings);
  // Every navigation is allowed, also one a page or a frame starts; the field follows it. A new
  // window (target=_blank, window.open) opens in the pane itself, as a book's pane does.
  m_pane->on_before_navigate = [this](const pane::NavigationRequest& request) {
    if (request.new_window) {
      m_pane->navigate(request.url);
      return true;
    }
    // Only a navigation without a target frame changes the field, so a frame's address doesn't
    // replace the page's. m_address is still null when this function is assigned; build_top_panel
    // sets it before Show loads anything.
    if (request.target_frame.empty()) gtk_entry_set_text(GTK_ENTRY(m_address), request.url.c_str());
    return false;
  };
  // A page that closes itself closes the whole browser window, which also ends the main loop
  // through on_destroy.
  m_pane->on_close = [this] { Close(); };

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), build_top_panel(), FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), m_pane->widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), build_status_link(), FALSE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(m_window), column);
}

// The address field stretches; Go sits right of it, Browse and Clear at the far right.
GtkWidget* BrowserWindow::build_top_panel() {
  GtkWidget* panel = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(panel, -1, kTopPanelHeight);
  m_address = gtk_entry_new();
  gtk_widget_set_valign(m_address, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(m_address, 4);
  // Enter in the field takes the same path as the Go button.
  g_signal_connect(m_address, "activate", G_CALLBACK(&BrowserWindow::on_activate_address), this);
  GtkWidget* go = picture_button("go-next", "Go");
  GtkWidget* browse = picture_button("document-open", "Browse");
  GtkWidget* clear = picture_button("edit-clear", "Clear the stored values");
  g_signal_connect(go, "clicked", G_CALLBACK(&BrowserWindow::on_go), this);
  g_signal_connect(browse, "clicked", G_CALLBACK(&BrowserWindow::on_browse), this);
  g_signal_connect(clear, "clicked", G_CALLBACK(&BrowserWindow::on_clear), this);
  gtk_box_pack_start(GTK_BOX(panel), m_address, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(panel), go, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(panel), browse, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(panel), clear, FALSE, FALSE, 0);
  return panel;
}

// The vendor's address, green and underlined in the middle of the bottom bar; a click opens it.
GtkWidget* BrowserWindow::build_status_link() {
  GtkWidget* label = gtk_label_new(nullptr);
  // The address is escaped as it goes into the markup, so a character such as & can't break the
  // parsing.
  char* markup =
      g_markup_printf_escaped("<span foreground=\"#006600\" underline=\"single\">%s</span>", config::kVendorHomepage);
  gtk_label_set_markup(GTK_LABEL(label), markup);
  g_free(markup);
  gtk_widget_set_margin_top(label, 2);
  gtk_widget_set_margin_bottom(label, 2);
  // A label has no window of its own to receive button presses, so the event box around it
  // supplies one for the click and the cursor.
  GtkWidget* bar = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(bar), label);
  gtk_widget_add_events(bar, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(bar, "button-press-event", G_CALLBACK(&BrowserWindow::on_link_click), this);
  // The cursor can be set only once the widget has its GdkWindow, which exists from realize on.
  // The window keeps its own reference to the cursor, so ours is released at once.
  g_signal_connect(bar, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     GdkCursor* hand = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
                     gdk_window_set_cursor(gtk_widget_get_window(widget), hand);
                     if (hand) g_object_unref(hand);
                   }),
                   nullptr);
  return bar;
}

// The size given on the command line, else the stored size, else the design size; either way the
// window is centred on the work area.
void BrowserWindow::restore_size() {
  Size size{kDesignWidth, kDesignHeight};
  auto value = SharedRegistry::Instance().ReadRegValue(RootKey::CurrentUser, kBrowserKey, kSizeValue);
  if (m_options.arguments.size) size = *m_options.arguments.size;
  else if (value && value->type == registry::ValueType::Binary)
    if (auto stored = viewer::DecodePlacementValue(viewer::PlacementLayout::kSize32, value->data); stored && *stored)
      size = Size{(*stored)->width, (*stored)->height};
  // The minimum applies to the command line's size as well as the stored one: 200x400 opens as
  // 300x400.
  size.width = std::max(size.width, kMinWidth);
  size.height = std::max(size.height, kMinHeight);
  gtk_window_set_default_size(GTK_WINDOW(m_window), size.width, size.height);
  const viewer::Rect area =
      shell::PrimaryMonitorArea(m_window, shell::MonitorArea::WorkArea, viewer::Rect{0, 0, 1024, 768});
  const Point at = CentreOn(size, area.left, area.top, area.width, area.height);
  gtk_window_move(GTK_WINDOW(m_window), at.x, at.y);
  // Recording the size now means the first configure event, if it reports the same size, doesn't
  // count as a resize and cause a save.
  m_width = size.width;
  m_height = size.height;
  m_resized = false;
}

void BrowserWindow::save_size() {
  registry::RegValue value;
  value.type = registry::ValueType::Binary;
  // Only width and height carry meaning here. No position is kept, because restore_size centres
  // the window at each start.
  value.data = viewer::EncodePlacementValue(viewer::PlacementLayout::kSize32, {m_width, m_height, 0, 0});
  auto& reg = SharedRegistry::Instance();
  auto key = reg.EnsureRegKey(RootKey::CurrentUser, kBrowserKey);
  // Returning here leaves m_resized set, so the next loss of activation tries to save again.
  if (!key) return gtkutil::LogFailure("EnsureRegKey", key.error());
  if (auto written = reg.WriteRegValue(RootKey::CurrentUser, kBrowserKey, kSizeValue, value); !written)
    gtkutil::LogFailure("WriteRegValue", written.error());
  m_resized = false;
}

void BrowserWindow::load(const std::string& text) {
  std::string address = AddressToLoad(text);
  // Blank text loads nothing and leaves the current page. The address field isn't updated here;
  // the pane's navigation callback does that.
  if (!address.empty() && m_pane) m_pane->navigate(address);
}

void BrowserWindow::browse() {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(nullptr, GTK_WINDOW(m_window), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileFilter* pages = gtk_file_filter_new();
  gtk_file_filter_set_name(pages, "HTML Pages (*.htm;*.html)");
  // File patterns are case-sensitive, so the bracket pairs let names such as INDEX.HTM through.
  gtk_file_filter_add_pattern(pages, "*.[hH][tT][mM]");
  gtk_file_filter_add_pattern(pages, "*.[hH][tT][mM][lL]");
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All Files (*.*)");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), pages);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);
  std::string picked;
  // The run call blocks in a nested main loop until the reader answers. The path is copied out, so
  // both it and the chooser can be released before the load begins.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (path) picked = path;
    g_free(path);
  }
  g_object_unref(chooser);
  // A chosen path begins with a slash, so AddressToLoad can't take it for a scheme and turns the
  // existing file into a file address.
  if (!picked.empty()) load(picked);
}

// Wipes what tested pages stored through the book members, and nothing else.
void BrowserWindow::clear_test_book() {
  auto& reg = SharedRegistry::Instance();
  // The test book's key lies below the browser's own key, so deleting it leaves the stored window
  // size alone. It is made again right after, so pages find it present but empty.
  if (reg.RegKeyPresent(RootKey::CurrentUser, kTestBookKey))
    (void)reg.DeleteKey(RootKey::CurrentUser, kTestBookKey, true);
  if (auto made = reg.EnsureRegKey(RootKey::CurrentUser, kTestBookKey); !made)
    gtkutil::LogFailure("EnsureRegKey", made.error());
}

void BrowserWindow::ProcessMessages() { shell::PumpPendingEvents(); }

void BrowserWindow::RunFile(const std::string& path_or_url) { shell::RunFile(path_or_url); }

Result<Bytes> BrowserWindow::ExtractEntry(std::string_view) {
  return make_error(ErrorCode::NotFound, "There is no book to extract files from");
}

std::string BrowserWindow::SystemTempDir() const {
  std::string dir = g_get_tmp_dir();
  // The result ends in a slash, so a file name can be appended directly: "/tmp" becomes "/tmp/".
  return dir.empty() || dir.back() != '/' ? dir + "/" : dir;
}

std::string BrowserWindow::AppDir() const { return shell::FolderOf(m_options.exe_path); }

objects::ObjectRef BrowserWindow::CreateSubObject(objects::SubObject which) {
  switch (which) {
    case objects::SubObject::Common: return std::make_shared<objects::CommonObject>(objects::BookTexts{});
    case objects::SubObject::Dialogs: return std::make_shared<objects::DialogsObject>(m_choosers);
    case objects::SubObject::ControlBar:
      // No book window and no voice: every visibility is false and the window members fail.
      return std::make_shared<objects::ControlBarObject>(objects::ControlBarSettings{}, nullptr, nullptr,
                                                         [this](const std::string& url) { RunFile(url); });
    // popup_window makes the form on the first request and hands the same one to later popup
    // objects. Before the pane exists it gives null.
    case objects::SubObject::Popup: return std::make_shared<objects::PopupObject>(popup_window());
    case objects::SubObject::Search: return nullptr;
  }
  return nullptr;
}

// The popup's pane shares the window's web process and script bridge; its documents get all ten
// hooks, as in books.
std::shared_ptr<popup::PopupForm> BrowserWindow::popup_window() {
  if (m_popup || !m_pane) return m_popup;
  // The form receives a function rather than a pane. It captures this, so it may run only while
  // the window object, its host and its pane are alive.
  auto make_pane = [this] { return m_host->MakePane(m_pane.get()); };
  m_popup = std::make_shared<popup::PopupForm>(make_pane, viewer::HookBlock(viewer::Pane::Contents, {}));
  return m_popup;
}

// on_go ignores its button argument, so null is fine here.
void BrowserWindow::on_activate_address(GtkEntry*, gpointer data) { on_go(nullptr, data); }

void BrowserWindow::on_go(GtkButton*, gpointer data) {
  auto* self = static_cast<BrowserWindow*>(data);
  gtkutil::guarded_void("Go", [&] { self->load(gtk_entry_get_text(GTK_ENTRY(self->m_address))); });
}

void BrowserWindow::on_browse(GtkButton*, gpointer data) {
  gtkutil::guarded_void("Browse", [&] { static_cast<BrowserWindow*>(data)->browse(); });
}

void BrowserWindow::on_clear(GtkButton*, gpointer data) {
  gtkutil::guarded_void("Clear", [&] { static_cast<BrowserWindow*>(data)->clear_test_book(); });
}

gboolean BrowserWindow::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<BrowserWindow*>(data);
  gtkutil::guarded_void("configure", [&] {
    int width = 0, height = 0;
    // A configure event also comes for a plain move, hence the comparison with the last size.
    // gtk_window_get_size leaves out client-side decorations, so the value fits
    // gtk_window_set_default_size when it is restored.
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (width != self->m_width || height != self->m_height) {
      self->m_width = width;
      self->m_height = height;
      self->m_resized = true;
    }
  });
  // FALSE lets GTK go on with its own handling of the event, which the window needs for its
  // layout.
  return FALSE;
}

// The size is saved when the window loses activation after a resize, never at the end, and never
// in a window whose size the command line gave (a book's preview has the book's size, not the
// browser's own).
void BrowserWindow::on_active_changed(GObject* window, GParamSpec*, gpointer data) {
  auto* self = static_cast<BrowserWindow*>(data);
  gtkutil::guarded_void("deactivate", [&] {
    // The property notification comes for gaining activation as well as losing it, so the current
    // state is checked. Saving at this point gives one write after a drag instead of one for each
    // step of it.
    if (!gtk_window_is_active(GTK_WINDOW(window)) && self->m_resized && !self->m_destroyed &&
        !self->m_options.arguments.size)
      self->save_size();
  });
}

gboolean BrowserWindow::on_link_click(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  gtkutil::guarded_void("link", [&] { static_cast<BrowserWindow*>(data)->RunFile(config::kVendorHomepage); });
  return TRUE;
}

void BrowserWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<BrowserWindow*>(data);
  // The flag is set first, so nothing that runs from here on destroys the window again or saves
  // its size.
  self->m_destroyed = true;
  if (self->m_popup && self->m_popup->window()) gtk_widget_hide(GTK_WIDGET(self->m_popup->window()));
  // The bridge must let go of the view while the pane still holds it. During destruction of the
  // object m_pane is already null and this is skipped.
  if (self->m_host->bridge() && self->m_pane) self->m_host->bridge()->DetachView(self->m_pane->view());
  gtk_main_quit();
}

}  // namespace quillet::browser
