// Document hooks: the statements a pane runs in each document it completes.
#include "gtk/page/document_hooks.h"

#include "core/scripting/script_text.h"

namespace quillet::page {
namespace {

// The frames of the top document, and every document a frame loads later (a frame navigated by a
// link or a script, a frame added to the page): each gets the block, and its own frames are
// watched the same way. A frame of another origin throws and is skipped.
std::string in_frames(const std::string& block) {
  return "(function (block) {"
         " function hook(w) { try { w.eval(block); } catch (e) { } try { watch(w); } catch (e) { } }"
         " function watch(w) {"
         "  var seen = new WeakSet();"
         "  function attach(f) { if (seen.has(f)) return; seen.add(f);"
         "   f.addEventListener('load', function () { try { hook(f.contentWindow); } catch (e) { } }); }"
         "  function each(root) { if (root.nodeType !== 1) return;"
         "   if (root.tagName === 'IFRAME' || root.tagName === 'FRAME') attach(root);"
         "   Array.prototype.forEach.call(root.querySelectorAll('iframe,frame'), attach); }"
         "  each(w.document.documentElement);"
         "  new w.MutationObserver(function (records) { records.forEach(function (r) {"
         "   Array.prototype.forEach.call(r.addedNodes, each); }); })"
         "   .observe(w.document, {childList: true, subtree: true});"
         "  for (var i = 0; i < w.frames.length; i++) hook(w.frames[i]); }"
         " watch(window); })(" +
         scripting::ScriptStringLiteral(block) + ");";
}

}  // namespace

void RunDocumentHooks(pane::BrowserPane& pane, const std::string& block) {
  if (block.empty()) return;
  pane.run_script(block);
  pane.run_script(in_frames(block));
}

}  // namespace quillet::page
