// BrowserPane: one page pane over a WebKitWebView, with the operations and events every window uses.
#include "gtk/pane/browser_pane.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "gtk/base/callback_guard.h"

namespace quillet::pane {
namespace {

using gtkutil::guarded;
using gtkutil::guarded_void;

// Wraps one WebKit view: commands go in through methods, and the constructor routes the view's
// signals to static handlers that pass them on to std::function members. Asynchronous engine calls
// hand a heap-allocated callback through a gpointer, and the completion lambda takes it back and
// frees it. Loads made without history are marked in navigate, matched to their history entry when
// the load commits, and from then on skipped by the back/forward walk and the availability
// reports. Since the signal handlers hold a raw pointer to the pane, the destructor must
// disconnect them before the pane's memory goes.
const char* editing_command(DocCommand command) {
  switch (command) {
    case DocCommand::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case DocCommand::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case DocCommand::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case DocCommand::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    case DocCommand::Print: break;
  }
  return nullptr;
}

// Turns a C string that may be null into a std::string; building one from a null pointer directly
// is undefined behaviour. The pointer stays with its owner, so callers still free what they have
// to.
std::string text_of(const gchar* text) { return text ? text : ""; }

// Runs apart from the page's own scripts, so a page that replaces requestAnimationFrame cannot
// change the answer.
constexpr const char* kFrameWorld = "quillet-frames";
// The first callback runs before the next frame is painted, the second before the one after, so
// by then the first has been painted.
constexpr const char* kPaintedScript =
    "return new Promise(function (done) {"
    " requestAnimationFrame(function () { requestAnimationFrame(function () { done(true); }); }); });";

}  // namespace

BrowserPane::BrowserPane(WebKitWebContext* context, BrowserPane* related, WebKitUserContentManager* content_manager,
                         bool controlled_by_automation)
    : m_related(related != nullptr) {
  // A settings object of its own, so that apply_settings on this pane does not change the settings
  // of another.
  WebKitSettings* settings = webkit_settings_new();
  // Left documents must really go (their script objects and timers with them), so no page cache.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // An explicitly passed content manager wins; otherwise a related pane lends its own, and a pane
  // with neither gets the engine's default.
  if (related && !content_manager) content_manager = webkit_web_view_get_user_content_manager(related->m_view);

  // Construct properties are passed as one list, so every combination goes through one call.
  const char* names[4];
  // Four slots are the maximum: settings, web-context, user-content-manager and
  // is-controlled-by-automation. With a related view at most three are filled. Another property
  // needs larger arrays, because add_object does not check the bound.
  GValue values[4] = {G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT};
  guint count = 0;
  // Fills the next free slot. g_value_set_object takes a reference of its own, which the
  // g_value_unset loop below gives back.
  auto add_object = [&](const char* name, GType type, gpointer object) {
    names[count] = name;
    g_value_init(&values[count], type);
    g_value_set_object(&values[count], object);
    ++count;
  };
  add_object("settings", WEBKIT_TYPE_SETTINGS, settings);
  // Either the related view or the context is passed, so the context argument has no effect when a
  // related pane is given.
  if (related) add_object("related-view", WEBKIT_TYPE_WEB_VIEW, related->m_view);
  else
    add_object("web-context", WEBKIT_TYPE_WEB_CONTEXT, context);
  if (content_manager) add_object("user-content-manager", WEBKIT_TYPE_USER_CONTENT_MANAGER, content_manager);
  // A related view inherits automation control from the view it is related to.
  if (!related) {
    names[count] = "is-controlled-by-automation";
    g_value_init(&values[count], G_TYPE_BOOLEAN);
    g_value_set_boolean(&values[count], controlled_by_automation);
    ++count;
  }
  // The context, related view, content manager and automation flag are construct-only in WebKit,
  // so they cannot be set once the view exists.
  GObject* object = g_object_new_with_properties(WEBKIT_TYPE_WEB_VIEW, count, names, values);
  for (guint i = 0; i < count; ++i) g_value_unset(&values[i]);
  // The view holds its own reference to the settings by now, so the one from webkit_settings_new
  // is dropped.
  g_object_unref(settings);
  // A new GtkWidget starts with a floating reference. Sinking it here makes it the pane's own, so
  // packing the view into a container later adds a second reference instead of taking this one
  // over.
  m_view = WEBKIT_WEB_VIEW(g_object_ref_sink(object));

  // Keeps each handler id, because the destructor disconnects by id. A signal connected on the
  // view without this helper would go on calling into a dead pane.
  auto connect = [this](const char* signal, GCallback handler) {
    m_view_handlers.push_back(g_signal_connect(m_view, signal, handler, this));
  };
  connect("decide-policy", G_CALLBACK(&BrowserPane::on_decide_policy));
  connect("load-changed", G_CALLBACK(&BrowserPane::on_load_changed));
  connect("context-menu", G_CALLBACK(&BrowserPane::on_context_menu_signal));
  connect("key-press-event", G_CALLBACK(&BrowserPane::on_key_press));
  connect("scroll-event", G_CALLBACK(&BrowserPane::on_scroll_event));
  connect("button-press-event", G_CALLBACK(&BrowserPane::on_button_press));
  connect("create", G_CALLBACK(&BrowserPane::on_create));
  connect("close", G_CALLBACK(&BrowserPane::on_close_signal));
  connect("web-process-terminated", G_CALLBACK(&BrowserPane::on_process_terminated));
  // The history list is a separate object with its own handler ids, so this id cannot go into
  // m_view_handlers, which the destructor looks up on the view.
  m_history_handler = g_signal_connect(webkit_web_view_get_back_forward_list(m_view), "changed",
                                       G_CALLBACK(&BrowserPane::on_history_changed), this);
}

// The view can outlive the pane, since its container holds a reference too. Its handlers carry
// `this` as their data and therefore have to be removed before the members go.
BrowserPane::~BrowserPane() {
  // A destroyed view has dropped its handlers already.
  for (gulong id : m_view_handlers)
    if (g_signal_handler_is_connected(m_view, id)) g_signal_handler_disconnect(m_view, id);
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(m_view);
  if (history && g_signal_handler_is_connected(history, m_history_handler))
    g_signal_handler_disconnect(history, m_history_handler);
  // Gives back the references on_load_changed took when it hid these entries.
  for (auto* item : m_hidden_items) g_object_unref(item);
  g_object_unref(m_view);
}

// The copy in m_settings serves print(), which reads orientation and margin from it later; user
// agent, images and media go straight to the engine's settings object.
void BrowserPane::apply_settings(const PaneSettings& settings) {
  m_settings = settings;
  WebKitSettings* s = webkit_web_view_get_settings(m_view);
  if (!settings.user_agent.empty()) webkit_settings_set_user_agent(s, settings.user_agent.c_str());
  webkit_settings_set_auto_load_images(s, settings.load_images);
  webkit_settings_set_enable_media(s, settings.play_media);
}

void BrowserPane::navigate(const std::string& url, bool no_history) {
  // Set before the load starts, since on_load_changed reads it at the commit. An ordinary navigate
  // writes false here and so also clears a mark left by an earlier call.
  m_pending_no_history = no_history;
  webkit_web_view_load_uri(m_view, url.c_str());
}

// Comparing pointers is enough because m_hidden_items holds a reference to each entry: a hidden
// item cannot be freed and its address given to a new one.
bool BrowserPane::is_hidden_item(WebKitBackForwardListItem* item) const {
  for (auto* hidden : m_hidden_items)
    if (hidden == item) return true;
  return false;
}

// The nearest history entry in the given direction that was not loaded without history.
WebKitBackForwardListItem* BrowserPane::step_target(bool back) const {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_view);
  // Only the length is needed. The engine hands over the list cells, which are freed here, while
  // the items stay with the history.
  GList* items = back ? webkit_back_forward_list_get_back_list(list) : webkit_back_forward_list_get_forward_list(list);
  guint count = g_list_length(items);
  g_list_free(items);
  // Index 0 is the current page, so the walk starts one step away; negative indexes go back. With
  // the nearest back entry hidden, -1 is passed over and the item at -2 is returned.
  for (guint i = 1; i <= count; ++i) {
    auto* item = webkit_back_forward_list_get_nth_item(list, back ? -static_cast<gint>(i) : static_cast<gint>(i));
    if (item && !is_hidden_item(item)) return item;
  }
  return nullptr;
}

// Jumps straight to the chosen entry. The engine's own one-step back would stop at a hidden page.
Status BrowserPane::go_back() {
  auto* item = step_target(true);
  if (!item) return make_error(ErrorCode::Unsupported, "there is no page to go back to");
  webkit_web_view_go_to_back_forward_list_item(m_view, item);
  return {};
}

// The mirror of go_back: it skips hidden entries in the forward direction and fails with
// Unsupported when none is left.
Status BrowserPane::go_forward() {
  auto* item = step_target(false);
  if (!item) return make_error(ErrorCode::Unsupported, "there is no page to go forward to");
  webkit_web_view_go_to_back_forward_list_item(m_view, item);
  return {};
}

// Uses the same walk as go_back, so the availability shown and the actual move agree: a back list
// holding only hidden entries counts as empty.
bool BrowserPane::can_go_back() const { return step_target(true) != nullptr; }
bool BrowserPane::can_go_forward() const { return step_target(false) != nullptr; }
void BrowserPane::reload() { webkit_web_view_reload(m_view); }
void BrowserPane::reload_after_crash() {
  // Without an address there is nothing to load again, so a related pane then falls back to a
  // plain reload like an unrelated one.
  std::string url = location();
  if (m_related && !url.empty()) webkit_web_view_load_uri(m_view, url.c_str());
  else
    webkit_web_view_reload(m_view);
}
void BrowserPane::stop() { webkit_web_view_stop_loading(m_view); }
std::string BrowserPane::location() const { return text_of(webkit_web_view_get_uri(m_view)); }
bool BrowserPane::is_loading() const { return webkit_web_view_is_loading(m_view); }

// Reports only what differs from the last known state. When a first page A is followed by B, back
// turns from false to true and forward stays false, so the handler hears one call, for Back.
void BrowserPane::report_history_state() {
  bool back = can_go_back();
  bool forward = can_go_forward();
  bool back_changed = back != m_can_back;
  bool forward_changed = forward != m_can_forward;
  // Stored before the handler runs and also when there is none. A handler that causes another
  // report compares against the new state, and one set later hears only of changes from then on.
  m_can_back = back;
  m_can_forward = forward;
  if (!on_command_state_change) return;
  if (forward_changed) on_command_state_change(HistoryCommand::Forward, forward);
  if (back_changed) on_command_state_change(HistoryCommand::Back, back);
}

// The callback moves to the heap because the engine carries only a plain pointer to the completion
// lambda; without a callback that pointer is null. The lambda does not capture the pane.
void BrowserPane::run_script(const std::string& script, ScriptDone done) {
  auto* pending = done ? new ScriptDone(std::move(done)) : nullptr;
  webkit_web_view_evaluate_javascript(
      m_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership at once, so the callback is freed on each way out of the lambda.
        std::unique_ptr<ScriptDone> callback(static_cast<ScriptDone*>(data));
        GError* error = nullptr;
        // Called even when nobody waits for the result, since it hands over the error or value
        // that has to be released below.
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        guarded_void("script result", [&] {
          if (!callback) return;
          // An error becomes an Invalid result with the engine's message. Undefined and null both
          // become an empty string, so a caller cannot tell them from a script that returned ''.
          if (error) {
            (*callback)(make_error(ErrorCode::Invalid, error->message));
          } else if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
            (*callback)(std::string());
          } else {
            gchar* text = jsc_value_to_string(value);
            std::string out = text_of(text);
            g_free(text);
            (*callback)(std::move(out));
          }
        });
        // Released only after the callback block, which still reads error->message and the value.
        if (error) g_error_free(error);
        if (value) g_object_unref(value);
      },
      pending);
}

// `done` is called without a check for emptiness, so callers must pass a real function. It runs
// from the main loop, not from inside this call.
void BrowserPane::when_painted(std::function<void(bool painted)> done) {
  auto* pending = new std::function<void(bool)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      m_view, kPaintedScript, -1, nullptr, kFrameWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool)>> callback(static_cast<std::function<void(bool)>*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        // The script's promise resolves to true after the second frame callback. An error, a
        // missing value or a value of another type counts as not painted.
        const bool painted = !error && value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (error) g_error_free(error);
        if (value) g_object_unref(value);
        guarded_void("painted", [&] { (*callback)(painted); });
      },
      pending);
}

void BrowserPane::print() {
  WebKitPrintOperation* operation = webkit_print_operation_new(m_view);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_orientation(setup, m_settings.print_orientation == PrintOrientation::Landscape
                                            ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                            : GTK_PAGE_ORIENTATION_PORTRAIT);
  // The four setters share one signature, so a single margin in millimetres is applied to each
  // side.
  for (auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin, gtk_page_setup_set_left_margin,
                   gtk_page_setup_set_right_margin})
    set(setup, m_settings.print_margin_mm, GTK_UNIT_MM);
  webkit_print_operation_set_page_setup(operation, setup);
  // For a widget outside a window gtk_widget_get_toplevel returns the topmost widget instead,
  // hence the type check; the dialog then has no parent.
  GtkWidget* top = gtk_widget_get_toplevel(widget());
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  g_object_unref(setup);
  g_object_unref(operation);
}

namespace {
// Carries one pending query. `command` can be a bare pointer because editing_command returns
// string constants, which live as long as the program.
struct CommandCall {
  const char* command;
  std::function<void(bool allowed)> done;
};
}  // namespace

void BrowserPane::query_command(DocCommand command, std::function<void(bool)> done) {
  // Print has no editing command, so it is answered here, and at once: it is available as soon as
  // the pane has an address. The other commands answer later, through the engine.
  if (command == DocCommand::Print) {
    done(!location().empty());
    return;
  }
  auto* call = new CommandCall{editing_command(command), std::move(done)};
  webkit_web_view_can_execute_editing_command(
      m_view, call->command, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CommandCall> call(static_cast<CommandCall*>(data));
        // The error is not asked for: a query that fails returns FALSE and so reads as not
        // allowed.
        gboolean allowed = webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        guarded_void("command state", [&] { call->done(allowed); });
      },
      call);
}

void BrowserPane::exec_command(DocCommand command, std::function<void(Status)> done) {
  // Must come before the query, because editing_command returns null for Print and the refusal
  // text below needs a name.
  if (command == DocCommand::Print) {
    print();
    if (done) done(Status());
    return;
  }
  // The view is kept alive by the pending query, so the command reaches the same view.
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref(m_view));
  const char* name = editing_command(command);
  // Captures the view and not the pane, so the answer may arrive after the pane is gone. The
  // reference taken above is given back exactly once, when the answer comes.
  query_command(command, [view, name, done = std::move(done)](bool allowed) {
    // The reference keeps the view's memory but not a working widget: its window may have been
    // closed while the query was pending.
    if (allowed && !gtk_widget_in_destruction(GTK_WIDGET(view))) webkit_web_view_execute_editing_command(view, name);
    g_object_unref(view);
    if (!done) return;
    if (allowed) done(Status());
    else
      done(make_error(ErrorCode::Unsupported, std::string("the document refuses the command ") + name));
  });
}

// m_find_text tells a new search from a step. Searching "ab" starts a search, "ab" again moves to
// the next match, and "abc" starts over. An empty text ends the search.
void BrowserPane::find_text(const std::string& text, bool backwards) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
  if (text.empty()) {
    finish_find();
    return;
  }
  if (text != m_find_text) {
    m_find_text = text;
    guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    // G_MAXUINT sets no practical limit on the number of matches.
    webkit_find_controller_search(finder, text.c_str(), options, G_MAXUINT);
  } else if (backwards) {
    webkit_find_controller_search_previous(finder);
  } else {
    webkit_find_controller_search_next(finder);
  }
}

void BrowserPane::finish_find() {
  // Without this, looking for the same text again would be taken for a step in a search that has
  // already ended.
  m_find_text.clear();
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(m_view));
}

// The answer "0,250" gives x 0 and y 250. Without a body the script returns '', sscanf reads no
// numbers and has_body is false. The rounding matters: browsers may give fractional offsets, and
// "%d,%d" would stop at the point in "12.5,30". A script error is reported like a missing body.
void BrowserPane::read_scroll(std::function<void(int, int, bool)> done) {
  run_script("document.body ? Math.round(window.scrollX) + ',' + Math.round(window.scrollY) : ''",
             [done = std::move(done)](Result<std::string> text) {
               int x = 0, y = 0;
               bool body = text && std::sscanf(text->c_str(), "%d,%d", &x, &y) == 2;
               done(body ? x : 0, body ? y : 0, body);
             });
}

void BrowserPane::scroll_to(int x, int y) {
  run_script("window.scrollTo(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

bool BrowserPane::visible() const { return gtk_widget_get_visible(widget()); }
void BrowserPane::set_visible(bool visible) { gtk_widget_set_visible(widget(), visible); }

gboolean BrowserPane::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  // Other decisions, such as those about a response, stay with the engine.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  return guarded(
      "before-navigate",
      [&]() -> gboolean {
        if (!self->on_before_navigate) return FALSE;
        auto* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        NavigationRequest request;
        request.url = text_of(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        // The engine gives null when no frame is named; it becomes the empty string, which stands
        // for the pane itself.
        request.target_frame = text_of(webkit_navigation_action_get_frame_name(action));
        request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        request.user_gesture = webkit_navigation_action_is_user_gesture(action);
        request.redirect = webkit_navigation_action_is_redirect(action);
        if (!self->on_before_navigate(request)) return FALSE;
        // The cancelled page will never commit, so its no-history mark must go, or the next page
        // to commit would be hidden in its place. A cancelled new window or named-frame navigation
        // leaves the mark, as the pane's own load may still be under way.
        if (!request.new_window && request.target_frame.empty()) self->m_pending_no_history = false;
        // Both steps belong together: ignore cancels the navigation, and TRUE tells the engine
        // that the decision has been made here.
        webkit_policy_decision_ignore(decision);
        return TRUE;
      },
      FALSE);
}

void BrowserPane::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  guarded_void("load-changed", [&] {
    // A page may start the next load before its own has finished (from its load handler), and
    // the view's address then already names the next page: a completed document is reported
    // under the address it was committed with.
    if (event == WEBKIT_LOAD_COMMITTED) self->m_committed_uri = text_of(webkit_web_view_get_uri(view));
    if (event == WEBKIT_LOAD_COMMITTED && self->m_pending_no_history) {
      self->m_pending_no_history = false;
      // At the commit the current entry is the one of the page just loaded, which makes this the
      // moment to tie the mark to an entry.
      auto* current = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
      // A page committed again can bring the same entry back. The check keeps one reference for
      // each entry, matching the single unref in the destructor.
      if (current && !self->is_hidden_item(current))
        self->m_hidden_items.push_back(WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(current)));
      // Hiding an entry changes what step_target finds without changing the engine's list, so the
      // new state is reported here and not left to the "changed" signal.
      self->report_history_state();
    } else if (event == WEBKIT_LOAD_FINISHED && self->on_document_complete) {
      self->on_document_complete(self->m_committed_uri.empty() ? text_of(webkit_web_view_get_uri(view))
                                                               : self->m_committed_uri);
    }
  });
}

void BrowserPane::on_history_changed(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  guarded_void("history changed", [&] { self->report_history_state(); });
}

gboolean BrowserPane::on_context_menu_signal(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                                             gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  return guarded(
      "context-menu",
      [&]() -> gboolean {
        if (!self->on_context_menu) return FALSE;
        gdouble x = 0, y = 0;
        // Root coordinates are relative to the screen, not the view. Without an event the handler
        // gets 0, 0.
        if (event) gdk_event_get_root_coords(event, &x, &y);
        return self->on_context_menu(static_cast<int>(x), static_cast<int>(y));
      },
      FALSE);
}

// Without a handler the result is FALSE and the key goes on to the engine. The scroll and button
// handlers below follow the same pattern.
gboolean BrowserPane::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  return guarded(
      "key-press", [&]() -> gboolean { return self->on_key && self->on_key(*event); }, FALSE);
}

gboolean BrowserPane::on_scroll_event(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  return guarded(
      "scroll", [&]() -> gboolean { return self->on_scroll && self->on_scroll(*event); }, FALSE);
}

gboolean BrowserPane::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  return guarded(
      "button-press", [&]() -> gboolean { return self->on_button && self->on_button(*event); }, FALSE);
}

// A page's window.open asks for a new view without a new-window policy decision first: it goes to
// the before-navigate event as a new-window navigation. The pane never opens a window of its own.
GtkWidget* BrowserPane::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  guarded_void("create", [&] {
    if (!self->on_before_navigate || !action) return;
    NavigationRequest request;
    request.url = text_of(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    request.new_window = true;
    request.user_gesture = webkit_navigation_action_is_user_gesture(action);
    // The handler's answer is not used, since no view is made here either way. A window opened
    // without an address is not reported at all.
    if (!request.url.empty()) self->on_before_navigate(request);
  });
  // Null tells the engine that no view was created for the request.
  return nullptr;
}

void BrowserPane::on_close_signal(WebKitWebView*, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  // Only passes the request on; whoever set the handler decides what closing means, and without
  // one nothing happens.
  guarded_void("close", [&] {
    if (self->on_close) self->on_close();
  });
}

void BrowserPane::on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<BrowserPane*>(data);
  guarded_void("web-process-terminated", [&] {
    // The pane starts no reload by itself; bringing the page back is left to the handler's owner,
    // through reload_after_crash.
    if (self->on_web_process_terminated) self->on_web_process_terminated(reason);
  });
}

}  // namespace quillet::pane
