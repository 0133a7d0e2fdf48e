// Script texts the viewer runs in its panes' documents.
#include "core/viewer/page_scripts.h"

#include <array>

#include "core/base/ascii.h"
#include "core/scripting/script_text.h"

namespace quillet::viewer {
namespace {

// Builds script source as strings and runs none of it. HookBlock chooses hooks by pane and
// settings, and each one is looked up in the statement table by its enum value. The other
// functions share no state with it: OpenPagePath cuts plain text out of an address, and
// OpenPageCall is the step that turns such text into a script literal.
constexpr std::array<std::string_view, 10> kHooks = {
    R"(document.ondragstart=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.onselectstart=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.body.oncut=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.body.onbeforecut=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.body.oncopy=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.body.onbeforecopy=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.body.onpaste=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(document.body.onbeforepaste=new Function ("window.event.returnValue=false; window.event.cancelBubble=true;");)",
    R"(window.onbeforeprint=new Function ("olddocbodystyle=document.body.style.display; document.body.style.display = 'none';");)",
    R"(window.onafterprint=new Function ("document.body.style.display=olddocbodystyle;");)",
};

// Kept in lower case because OpenPagePath compares it with a folded copy of the address; a capital
// here would match nothing.
constexpr std::string_view kBookPrefix = "quillet://ebook/";
constexpr size_t kMaxOpenPagePath = 9999;

// The newline goes in front of every statement but the first, so a block neither starts nor ends
// with an empty line.
void add(std::string& block, Hook hook) {
  if (!block.empty()) block += '\n';
  block += HookStatement(hook);
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// The index is not range-checked, so the table must keep the order and length of Hook: Hook::Cut
// is 2 and picks the oncut statement.
std::string_view HookStatement(Hook hook) { return kHooks[static_cast<size_t>(hook)]; }

std::string HookBlock(Pane pane, const HookSettings& s) {
  std::string block;
  switch (pane) {
    case Pane::Browser:
      if (s.disable_dragging) add(block, Hook::Drag);
      if (s.disable_selection) add(block, Hook::Select);
      if (s.disable_cut) add(block, Hook::Cut), add(block, Hook::BeforeCut);
      if (s.disable_copy) add(block, Hook::Copy), add(block, Hook::BeforeCopy);
      if (s.disable_paste) add(block, Hook::Paste), add(block, Hook::BeforePaste);
      // The two print hooks belong together: the first saves the body's display style in
      // olddocbodystyle and hides the body, the second puts the saved style back. Without the
      // second the page would stay hidden after printing.
      if (s.disable_print) add(block, Hook::BeforePrint), add(block, Hook::AfterPrint);
      break;
    case Pane::Contents:
    case Pane::ControlBar:
      // The settings are not read here, and the loop runs over the table itself, so a statement
      // added to it reaches these panes too.
      for (size_t i = 0; i < kHooks.size(); ++i) add(block, static_cast<Hook>(i));
      break;
    case Pane::Search:
      add(block, Hook::Drag);
      add(block, Hook::BeforePrint);
      add(block, Hook::AfterPrint);
      break;
  }
  return block;
}

std::string SelectionStyleScript(const HookSettings& settings) {
  if (!settings.disable_selection) return {};
  return "document.documentElement.style.setProperty('-webkit-user-select','none');"
         "document.documentElement.style.setProperty('user-select','none');";
}

std::string ScrollRestoreScript(int x, int y) {
  return "if (document.body) window.scrollTo(" + std::to_string(x) + ", " + std::to_string(y) + ");";
}

std::string OpenPagePath(std::string_view url) {
  if (url.size() < kBookPrefix.size() || ascii_lower(url.substr(0, kBookPrefix.size())) != kBookPrefix) return {};
  std::string path(url.substr(kBookPrefix.size()));
  if (path.size() > kMaxOpenPagePath) path.resize(kMaxOpenPagePath);
  return path;
}

std::string OpenPageCall(std::string_view path) { return "onOpenPage(" + scripting::ScriptStringLiteral(path) + ");"; }

std::string BackStateCall(bool enabled) { return "onBackStateChange(" + flag(enabled) + ");"; }
std::string ForwardStateCall(bool enabled) { return "onForwardStateChange(" + flag(enabled) + ");"; }

}  // namespace quillet::viewer
