// Script that the compiler window runs in its documents once they have loaded.
#pragma once

namespace quillet::compiler_app {

// Cancels dragging, selecting and the clipboard events, and blanks the body while printing:
// the control bar and the page switcher behave as parts of the window, not as documents.
inline constexpr const char* kAllDocumentHooks = R"JS((function () {
  var d = document, stop = function (e) { e.preventDefault(); e.stopPropagation(); return false; };
  ['dragstart', 'selectstart', 'cut', 'beforecut', 'copy', 'beforecopy', 'paste', 'beforepaste']
    .forEach(function (n) { d.addEventListener(n, stop, true); });
  var shown = '';
  window.addEventListener('beforeprint', function () { shown = d.body.style.display; d.body.style.display = 'none'; });
  window.addEventListener('afterprint', function () { d.body.style.display = shown; });
})();)JS";

// Settings pages stay editable but print as blank pages.
inline constexpr const char* kPrintHooks = R"JS((function () {
  var d = document, shown = '';
  window.addEventListener('beforeprint', function () { shown = d.body.style.display; d.body.style.display = 'none'; });
  window.addEventListener('afterprint', function () { d.body.style.display = shown; });
})();)JS";

}  // namespace quillet::compiler_app
