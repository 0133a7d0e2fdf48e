// A compiled book's page in a shown window for the reader benchmarks.
#include "bench/reader/book_pane.h"

#include <memory>
#include <optional>

#include "core/archive/book.h"
#include "core/protocol/archive_url.h"

namespace quillet::bench {
namespace {

// Resolves once a frame holding the current document has been drawn: animation frame callbacks
// run before the frame's rendering update, and a task they queue runs after it.
constexpr const char* kFrameWait = "await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0))); return 1;";

// The two fields are separate because an empty text is a valid value: `done` without `text` means
// the script failed, while `done` with "" means it gave an empty string.
struct Answer {
  bool done = false;
  std::optional<std::string> text;
};

// Each callback holds its own reference, so an answer that comes after its wait gave up has
// somewhere to go.
gpointer hold(const std::shared_ptr<Answer>& answer) { return new std::shared_ptr<Answer>(answer); }

// Takes back the heap-held reference made by hold(), so it is released on return whether or not
// the script succeeded.
void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Answer>> held(static_cast<std::shared_ptr<Answer>*>(data));
  Answer* answer = held->get();
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  if (value) {
    // The conversion returns a newly allocated string, so it is copied into the answer and then
    // freed.
    char* text = jsc_value_to_string(value);
    answer->text = text ? text : "";
    g_free(text);
    g_object_unref(value);
  }
  answer->done = true;
}

// Works as on_answer does but drops the value: wait_frame only needs to know that the script
// resolved, so an empty text serves as the mark of success.
void on_async_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Answer>> held(static_cast<std::shared_ptr<Answer>*>(data));
  Answer* answer = held->get();
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  if (value) {
    answer->text = "";
    g_object_unref(value);
  }
  answer->done = true;
}

}  // namespace

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The condition is tested before the first iteration, so one that already holds returns true
// without running the loop, even with a timeout of 0.
bool run_until(const std::function<bool()>& done, double timeout_ms) {
  auto start = Clock::now();
  while (!done()) {
    if (ms_since(start) > timeout_ms) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

// On failure only m_error is set and the window, pane and context stay null, so a caller must look
// at error() before using view(), load() or the waits.
BookPane::BookPane(const std::string& book) {
  auto opened = archive::OpenBook(book);
  if (!opened || opened->state == archive::BookState::NoContainer ||
      opened->state == archive::BookState::DamagedContainer) {
    m_error = book + ": not a book with a sound container";
    return;
  }
  // Here the container is sound but its archive could not be read, and the message carries the
  // reason found on opening.
  if (!opened->archive) {
    m_error = book + ": " + opened->damage.describe();
    return;
  }
  // The archive moves into its member before the scheme is set up, since the entry loader is built
  // on `*m_archive`.
  m_archive = std::move(opened->archive);
  m_context = webkit_web_context_new();
  m_scheme = std::make_unique<protocol::ArchiveSchemeRegistration>(m_context, protocol::ArchiveEntryLoader(*m_archive));
  m_pane = std::make_unique<pane::BrowserPane>(m_context);
  m_pane->on_document_complete = [this](const std::string&) { m_complete = true; };
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(m_window), 1000, 800);
  gtk_container_add(GTK_CONTAINER(m_window), m_pane->widget());
  gtk_widget_show_all(m_window);
}

BookPane::~BookPane() {
  // Teardown runs against the order of construction: window, pane, scheme, then the context they
  // were built on. The archive goes last, as members are destroyed after this body. The null
  // checks cover a constructor that stopped early.
  if (m_window) gtk_widget_destroy(m_window);
  m_pane.reset();
  m_scheme.reset();
  if (m_context) g_object_unref(m_context);
}

bool BookPane::load(const std::string& url) {
  // A wrong address would be answered with the not-found page and measure nothing.
  auto path = protocol::ParseArchiveUrl(url);
  if (!path || !m_archive->FindEntry(*path)) {
    m_error = url + ": no such entry in the book";
    return false;
  }
  // Cleared before navigating; a flag left true by the previous load would end the wait at once
  // and time the old page.
  m_complete = false;
  m_pane->navigate(url);
  return run_until([&] { return m_complete; }) && wait_frame();
}

// True needs both an answer within the deadline and a script that resolved; a refused script sets
// `done` but leaves `text` empty.
bool BookPane::wait_frame() {
  auto answer = std::make_shared<Answer>();
  webkit_web_view_call_async_javascript_function(view(), kFrameWait, -1, nullptr, nullptr, nullptr, nullptr,
                                                 &on_async_answer, hold(answer));
  return run_until([&] { return answer->done; }) && answer->text.has_value();
}

std::string BookPane::eval(const std::string& script) {
  auto answer = std::make_shared<Answer>();
  webkit_web_view_evaluate_javascript(view(), script.c_str(), -1, nullptr, nullptr, nullptr, &on_answer, hold(answer));
  // A timeout, a failed script and an empty result all come back as "", so callers that must tell
  // them apart have to check the content they expect.
  if (!run_until([&] { return answer->done; })) return "";
  return answer->text.value_or("");
}

}  // namespace quillet::bench
