// A compiled book's page in a shown window, served through the quillet scheme from the book's own
// archive as the viewer serves it, with the waits the reader benchmarks need.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/archive/reader.h"
#include "gtk/pane/browser_pane.h"
#include "gtk/protocol/archive_scheme.h"

namespace quillet::bench {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start);

// Runs the main loop until `done` holds; false on the deadline.
bool run_until(const std::function<bool()>& done, double timeout_ms = 120000);

class BookPane {
 public:
  // Opens the book's container; `error` says why when the pane is not usable.
  explicit BookPane(const std::string& book);
  ~BookPane();
  BookPane(const BookPane&) = delete;
  BookPane& operator=(const BookPane&) = delete;

  const std::string& error() const { return m_error; }
  WebKitWebView* view() const { return m_pane->view(); }

  // Loads the address and waits for the document to complete and its first frame to be drawn, so
  // that later timings hold none of the load's own work. False when the page did not come.
  bool load(const std::string& url);

  // Waits until the page has drawn a frame with what it holds now: a script that resolves in a
  // task queued from an animation frame callback, which runs after that frame's style, layout and
  // paint. False when the page refused the script.
  bool wait_frame();

  // Runs a script expression in the page's own world and returns its value as text, "" on failure.
  std::string eval(const std::string& script);

 private:
  std::string m_error;
  std::unique_ptr<archive::ArchiveReader> m_archive;
  WebKitWebContext* m_context = nullptr;  // own reference
  std::unique_ptr<protocol::ArchiveSchemeRegistration> m_scheme;
  std::unique_ptr<pane::BrowserPane> m_pane;
  GtkWidget* m_window = nullptr;
  bool m_complete = false;
};

}  // namespace quillet::bench
