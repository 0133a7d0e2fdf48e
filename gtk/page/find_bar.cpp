// FindBar: find in page over one view, as GNOME programs show it.
#include "gtk/page/find_bar.h"

#include <gdk/gdkkeysyms.h>

#include "gtk/base/callback_guard.h"

namespace quillet::page {
namespace {

// Counting and searching share these options, so the number shown is counted by the same rules as
// the matches the arrows visit. Wrapping around lets a step past the last match go on at the
// first.
constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// The button refuses the focus, so a click on an arrow leaves the keyboard in the entry and typing
// or Enter goes on working there.
GtkWidget* icon_button(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  gtk_widget_set_can_focus(button, FALSE);
  return button;
}

}  // namespace

// Takes its own reference to the view, which also keeps the view's find controller alive; the
// controller gets no reference of its own.
FindBar::FindBar(WebKitWebView* view)
    : m_view(WEBKIT_WEB_VIEW(g_object_ref(view))), m_finder(webkit_web_view_get_find_controller(view)) {
  m_entry = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 28);
  gtk_entry_set_placeholder_text(GTK_ENTRY(m_entry), "Find on this page");
  GtkWidget* previous = icon_button("go-up-symbolic", "Previous match (Shift+Enter)");
  GtkWidget* next = icon_button("go-down-symbolic", "Next match (Enter)");
  // Entry and arrows joined as one control, as GNOME programs draw them.
  GtkWidget* linked = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(linked), "linked");
  gtk_box_pack_start(GTK_BOX(linked), m_entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linked), previous, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linked), next, FALSE, FALSE, 0);
  m_status = gtk_label_new("");
  gtk_style_context_add_class(gtk_widget_get_style_context(m_status), "dim-label");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(row), linked, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), m_status, FALSE, FALSE, 0);

  m_bar = gtk_search_bar_new();
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(m_bar), TRUE);
  gtk_container_add(GTK_CONTAINER(m_bar), row);
  // The entry sits two boxes deep in the bar rather than being its direct child, so the bar has to
  // be told which entry is its own.
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(m_bar), GTK_ENTRY(m_entry));

  // The bar's widgets are kept until this object goes, since their handlers point at it.
  g_object_ref_sink(m_entry);
  g_object_ref_sink(m_bar);
  m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(m_box);
  gtk_box_pack_start(GTK_BOX(m_box), m_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(m_box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show_all(m_bar);
  // A closed bar takes no room, not even its width: the page's minimum width stays its own.
  gtk_widget_hide(m_bar);
  gtk_widget_show(m_box);

  // Several signals share a handler: Enter, the entry's next-match key and the down arrow all end
  // in step(false). This works because each of these signals passes only its sender and the data
  // pointer.
  g_signal_connect(m_entry, "search-changed", G_CALLBACK(&FindBar::on_search_changed), this);
  g_signal_connect(m_entry, "next-match", G_CALLBACK(&FindBar::on_next), this);
  g_signal_connect(m_entry, "previous-match", G_CALLBACK(&FindBar::on_previous), this);
  g_signal_connect(m_entry, "activate", G_CALLBACK(&FindBar::on_next), this);
  g_signal_connect(m_entry, "stop-search", G_CALLBACK(&FindBar::on_stop), this);
  g_signal_connect(m_entry, "key-press-event", G_CALLBACK(&FindBar::on_entry_key), this);
  g_signal_connect(next, "clicked", G_CALLBACK(&FindBar::on_next), this);
  g_signal_connect(previous, "clicked", G_CALLBACK(&FindBar::on_previous), this);
  g_signal_connect(m_bar, "notify::search-mode-enabled", G_CALLBACK(&FindBar::on_mode_changed), this);
  // The controller belongs to the view and can outlive this object, so the ids are kept for the
  // destructor to disconnect.
  m_finder_handlers[0] = g_signal_connect(m_finder, "counted-matches", G_CALLBACK(&FindBar::on_counted), this);
  m_finder_handlers[1] = g_signal_connect(m_finder, "found-text", G_CALLBACK(&FindBar::on_found), this);
  m_finder_handlers[2] = g_signal_connect(m_finder, "failed-to-find-text", G_CALLBACK(&FindBar::on_failed), this);
}

FindBar::~FindBar() {
  for (gulong id : m_finder_handlers)
    if (id && g_signal_handler_is_connected(m_finder, id)) g_signal_handler_disconnect(m_finder, id);
  // A container may still hold these widgets after the references below are dropped, so their
  // handlers, which carry this object's pointer, go first.
  g_signal_handlers_disconnect_by_data(m_entry, this);
  g_signal_handlers_disconnect_by_data(m_bar, this);
  g_object_unref(m_entry);
  g_object_unref(m_bar);
  g_object_unref(m_box);
  // Released last, because the controller used above lives only as long as its view.
  g_object_unref(m_view);
}

// Shows the bar before switching search mode on, since the constructor and closed() hide the
// widget itself. It may be called while the bar is open: the focus returns to the entry and its
// text is selected again, so that typing replaces it.
void FindBar::Open() {
  gtk_widget_show(m_bar);
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(m_bar), TRUE);
  // The bar is drawn at the next frame; keys typed before then must already reach the entry.
  gtk_widget_realize(m_entry);
  gtk_widget_grab_focus(m_entry);
  gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
  // Closing ended the search, and opening does not change the text, so text already in the entry
  // needs a search started by hand.
  if (gtk_entry_get_text_length(GTK_ENTRY(m_entry)) > 0) search_changed();
}

// Only switches the mode off. The tidying up is done by closed(), reached through on_mode_changed,
// so the bar's own close button and Escape take the same path.
void FindBar::Close() { gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(m_bar), FALSE); }

bool FindBar::IsOpen() const { return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(m_bar)); }

std::string FindBar::StatusText() const { return gtk_label_get_text(GTK_LABEL(m_status)); }

// Unchanged text returns early, so on_status hears of real changes only: when on_counted and
// on_failed both report "No matches", the listener is called once.
void FindBar::set_status(const std::string& text) {
  if (text == StatusText()) return;
  gtk_label_set_text(GTK_LABEL(m_status), text.c_str());
  if (on_status) on_status(text);
}

// Starts the work and returns; the results arrive later as signals, the count in on_counted and
// the outcome of the search in on_found or on_failed. An empty entry ends the search and clears
// the status instead.
void FindBar::search_changed() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(m_entry));
  if (!text || !*text) {
    webkit_find_controller_search_finish(m_finder);
    set_status("");
    return;
  }
  // Counting is a request separate from searching. G_MAXUINT sets no practical cap, so a page full
  // of matches still gets its full number.
  webkit_find_controller_count_matches(m_finder, text, kFindOptions, G_MAXUINT);
  webkit_find_controller_search(m_finder, text, kFindOptions, G_MAXUINT);
}

void FindBar::step(bool backwards) {
  if (gtk_entry_get_text_length(GTK_ENTRY(m_entry)) == 0) return;
  // Before the first search the controller has no text to step through. This happens when Enter
  // comes quickly after typing, as the entry delays its search-changed signal a little; the search
  // then starts at once, whatever the direction.
  if (!webkit_find_controller_get_search_text(m_finder)) {
    search_changed();
    return;
  }
  if (backwards) webkit_find_controller_search_previous(m_finder);
  else
    webkit_find_controller_search_next(m_finder);
}

// Runs after search mode has gone off. Ends the search, which takes the highlights off the page,
// and gives the page the focus so that keys reach it again.
void FindBar::closed() {
  gtk_widget_hide(m_bar);
  webkit_find_controller_search_finish(m_finder);
  set_status("");
  gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

void FindBar::on_search_changed(GtkSearchEntry*, gpointer data) {
  gtkutil::guarded_void("find", [&] { static_cast<FindBar*>(data)->search_changed(); });
}

void FindBar::on_next(GtkWidget*, gpointer data) {
  gtkutil::guarded_void("find", [&] { static_cast<FindBar*>(data)->step(false); });
}

void FindBar::on_previous(GtkWidget*, gpointer data) {
  gtkutil::guarded_void("find", [&] { static_cast<FindBar*>(data)->step(true); });
}

void FindBar::on_stop(GtkSearchEntry*, gpointer data) {
  gtkutil::guarded_void("find", [&] { static_cast<FindBar*>(data)->Close(); });
}

// Shift+Enter steps back; the entry itself only knows Enter.
gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  // The keypad's Enter has a key value of its own, so both are tested. Only the Shift bit is
  // looked at, so other modifiers or Caps Lock do not matter.
  bool shift_enter =
      (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) && (event->state & GDK_SHIFT_MASK);
  // FALSE passes the key on to the entry, which needs it for ordinary typing and for plain Enter.
  if (!shift_enter) return FALSE;
  gtkutil::guarded_void("find", [&] { static_cast<FindBar*>(data)->step(true); });
  return TRUE;
}

// Hears every change of the mode, whether it came from Open, Close or the bar itself. On closing,
// closed() runs before the listener, which therefore finds the status already cleared.
void FindBar::on_mode_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  gtkutil::guarded_void("find", [&] {
    bool open = self->IsOpen();
    if (!open) self->closed();
    if (self->on_open_changed) self->on_open_changed(open);
  });
}

void FindBar::on_counted(WebKitFindController*, guint count, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  gtkutil::guarded_void("find", [&] {
    if (count == 0) self->set_status("No matches");
    else
      self->set_status(count == 1 ? "1 match" : std::to_string(count) + " matches");
  });
}

// Takes off the error look that an earlier failed search left on the entry.
void FindBar::on_found(WebKitFindController*, guint, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  gtkutil::guarded_void("find",
                        [&] { gtk_style_context_remove_class(gtk_widget_get_style_context(self->m_entry), "error"); });
}

void FindBar::on_failed(WebKitFindController*, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  gtkutil::guarded_void("find", [&] {
    gtk_style_context_add_class(gtk_widget_get_style_context(self->m_entry), "error");
    self->set_status("No matches");
  });
}

}  // namespace quillet::page
