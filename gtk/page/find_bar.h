// FindBar: find in page over one view, as GNOME programs show it: a search bar above the page
// that finds as the reader types, steps to the next and previous match (Enter, Shift+Enter,
// Ctrl+G, the arrow buttons), shows how many matches there are, and closes with Escape.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quillet::page {

class FindBar {
 public:
  // Puts the view below a hidden search bar; pack widget() where the view would go.
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return m_box; }

  // Shows the bar with the focus in its entry; the text of an earlier search is kept and selected.
  void Open();
  void Close();
  bool IsOpen() const;

  // The text of the match-count label ("3 matches", "No matches", "" before a search).
  std::string StatusText() const;
  // Called whenever the status text changes, and when the bar opens or closes (tests and logs).
  std::function<void(const std::string&)> on_status;
  std::function<void(bool open)> on_open_changed;

 private:
  void search_changed();
  void step(bool backwards);
  void set_status(const std::string& text);
  void closed();

  static void on_search_changed(GtkSearchEntry*, gpointer);
  static void on_next(GtkWidget*, gpointer);
  static void on_previous(GtkWidget*, gpointer);
  static void on_stop(GtkSearchEntry*, gpointer);
  static gboolean on_entry_key(GtkWidget*, GdkEventKey*, gpointer);
  static void on_mode_changed(GObject*, GParamSpec*, gpointer);
  static void on_counted(WebKitFindController*, guint, gpointer);
  static void on_found(WebKitFindController*, guint, gpointer);
  static void on_failed(WebKitFindController*, gpointer);

  WebKitWebView* m_view;
  WebKitFindController* m_finder;
  GtkWidget* m_box = nullptr;  // own reference while not packed
  GtkWidget* m_bar = nullptr;
  GtkWidget* m_entry = nullptr;
  GtkWidget* m_status = nullptr;
  gulong m_finder_handlers[3] = {0, 0, 0};
};

}  // namespace quillet::page
