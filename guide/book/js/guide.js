/* Quillet User Guide: small helpers shared by the pages. */

/* The reading order of the guide; the pager at the foot of each page follows it. */
var GuidePages = [
  ["index.html", "Welcome"],
  ["install.html", "Installing Quillet"],
  ["first-book.html", "Your first book"],
  ["compiler-window.html", "The Quillet window"],
  ["command-line.html", "The command line: quilletc"],
  ["settings.html", "Every project setting"],
  ["templates.html", "Templates"],
  ["reading.html", "Search and speech"],
  ["scripting.html", "Page scripts: window.external"],
  ["reference/controlbar.html", "ControlBar object"],
  ["reference/common.html", "Common object"],
  ["reference/dialogs.html", "Dialogs object"],
  ["reference/registry.html", "Registry object"],
  ["reference/search.html", "Search object"],
  ["reference/popup.html", "Popup object"],
  ["reference/callbacks.html", "Page callbacks"],
  ["troubleshooting.html", "Troubleshooting"]
];

/* Writes "previous / next" links into the element with id "pager". `self` is the page's path
   from the book folder, `up` the way back to the book folder ("" or "../"). */
function WritePager(self, up) {
  var pager = document.getElementById("pager");
  if (!pager) return;
  var at = -1;
  for (var i = 0; i < GuidePages.length; i++) if (GuidePages[i][0] === self) at = i;
  if (at < 0) return;
  var prev = document.createElement("span");
  var next = document.createElement("span");
  if (at > 0) prev.appendChild(MakeLink(up + GuidePages[at - 1][0], "\u2190 " + GuidePages[at - 1][1]));
  if (at + 1 < GuidePages.length) next.appendChild(MakeLink(up + GuidePages[at + 1][0], GuidePages[at + 1][1] + " \u2192"));
  pager.appendChild(prev);
  pager.appendChild(next);
}

function MakeLink(href, text) {
  var a = document.createElement("a");
  a.href = href;
  a.textContent = text;
  return a;
}

/* Shows a definition page in the popup window next to the mouse. The link keeps its address, so
   where the popup cannot be shown the definition opens as an ordinary page. */
function ShowDef(link, ev) {
  try {
    var e = ev || window.event;
    window.external.Popup.Show(link.href, e.screenX - 40, e.screenY + 18, 360, 220);
    return false;
  } catch (err) {
    return true;
  }
}

/* Runs an example and writes its result, or the script error it raised, into the output box; an
   example that returns nothing fills the box itself or leaves it empty. */
function RunExample(outId, body) {
  var out = document.getElementById(outId);
  out.textContent = "";
  try {
    var result = body();
    if (result !== undefined) out.textContent = String(result);
  } catch (err) {
    out.textContent = "Script error: " + (err && err.message ? err.message : err);
  }
}
