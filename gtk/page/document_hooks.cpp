// Document hooks: the statements a pane runs in each document it completes.
#include "gtk/page/document_hooks.h"

#include "core/scripting/script_text.h"

namespace quillet::page {
namespace {

// The frames walk of the top document; a frame of another origin throws and is skipped.
std::string in_frames(const std::string& block) {
  return "(function each(w) { for (var i = 0; i < w.frames.length; i++) {"
         " try { w.frames[i].eval(" +
         scripting::ScriptStringLiteral(block) +
         "); } catch (e) { }"
         " try { each(w.frames[i]); } catch (e) { } } })(window);";
}

}  // namespace

void RunDocumentHooks(pane::BrowserPane& pane, const std::string& block) {
  if (block.empty()) return;
  pane.run_script(block);
  pane.run_script(in_frames(block));
}

}  // namespace quillet::page
