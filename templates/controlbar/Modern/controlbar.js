/* The Modern control bar: writes the buttons the book allows once, then follows the viewer's
   state callbacks. Buttons are real buttons: a mouse click counts where it is released over the
   button it was pressed on, Enter and Space activate the focused one, Tab and the Left and Right
   arrows move between them. The mouse never takes the keyboard focus, as in a desktop toolbar. */
var ControlBar = null;
var Buttons = {};
var ButtonOrder = [];

function GetFlag(name) {
  try { return ControlBar[name] ? true : false; } catch (e) { return false; }
}

function Call(member, args) {
  try { return ControlBar[member].apply(ControlBar, args || []); } catch (e) { return undefined; }
}

function IsTrue(value) {
  return value === true || value === 1 || value === "1" || value === "true";
}

function MakeButton(id, icon, title, action) {
  var el = document.createElement("button");
  el.type = "button";
  el.className = "but";
  el.id = "but_" + id;
  var b = { id: id, el: el, action: action };
  el.onmousedown = function (ev) { if (ev.button === 0) ev.preventDefault(); };
  el.onclick = function () { if (!el.disabled) b.action(b); };
  el.onkeydown = function (ev) { return ArrowKey(b, ev); };
  SetLook(b, icon, title);
  Buttons[id] = b;
  ButtonOrder.push(b);
  return el;
}

function SetLook(b, icon, title) {
  b.el.innerHTML = Icons.svg(icon);
  b.el.title = title;
  b.el.setAttribute("aria-label", title);
}

/* Left and Right move the focus to the enabled button before or after, Home and End to the first
   and last one. */
function ArrowKey(b, ev) {
  if (ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey) return true;
  var enabled = ButtonOrder.filter(function (x) { return !x.el.disabled; });
  var at = enabled.indexOf(b);
  var to = -1;
  if (ev.key === "ArrowRight") to = Math.min(at + 1, enabled.length - 1);
  else if (ev.key === "ArrowLeft") to = Math.max(at - 1, 0);
  else if (ev.key === "Home") to = 0;
  else if (ev.key === "End") to = enabled.length - 1;
  if (to < 0 || at < 0) return true;
  enabled[to].el.focus();
  return false;
}

/* The keyboard focus leaves a button that turns disabled for the nearest enabled one after it,
   else before it, so that Tab goes on from where the reader was. */
function MoveFocusFrom(b) {
  var at = ButtonOrder.indexOf(b);
  for (var step = 1; step < ButtonOrder.length; step++) {
    var candidates = [ButtonOrder[at + step], ButtonOrder[at - step]];
    for (var i = 0; i < candidates.length; i++) {
      if (candidates[i] && !candidates[i].el.disabled) { candidates[i].el.focus(); return; }
    }
  }
}

function SetEnabled(b, enabled) {
  var hadFocus = document.activeElement === b.el;
  b.el.disabled = !enabled;
  if (hadFocus && !enabled) MoveFocusFrom(b);
}

function SetLeftPanelButton(open) {
  var b = Buttons.leftpanel;
  if (!b) return;
  SetLook(b, open ? "sidebarHide" : "sidebarShow", open ? "Hide Left Panel" : "Show Left Panel");
  b.el.setAttribute("aria-pressed", open ? "true" : "false");
  b.action = function () { Call(open ? "LeftPanelClose" : "LeftPanelOpen"); };
}

function SetSearchButton(open) {
  var b = Buttons.search;
  if (!b) return;
  SetLook(b, open ? "searchHide" : "search", open ? "Hide Search" : "Show Search");
  b.el.setAttribute("aria-pressed", open ? "true" : "false");
  b.action = function () {
    if (open) { Call("SearchClose"); return; }
    Call("SearchOpen");
    /* The search field takes the keyboard, so the reader can type at once. */
    Call("SearchFocus");
  };
}

/* The bookmarks menu opens below the button; the viewer draws it and drives it from the keyboard. */
function ShowBookmarks(b) {
  var r = b.el.getBoundingClientRect();
  Call("BookmarksMenu", [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)]);
}

function Simple(member) {
  return function () { Call(member); };
}

function HasBookmarks() {
  try { return typeof ControlBar.BookmarkCount === "number"; } catch (e) { return false; }
}

function WriteButtons() {
  var speech = GetFlag("TextToSpeechVisible") && GetFlag("SAPIAvailable");
  var groups = [
    ["", [[GetFlag("BackVisible"), "back", "back", "Back", Simple("BackExec")],
          [GetFlag("ForwardVisible"), "forward", "forward", "Forward", Simple("ForwardExec")]]],
    ["", [[GetFlag("LeftPanelVisible"), "leftpanel", "sidebarShow", "Show Left Panel", null],
          [GetFlag("SearchVisible"), "search", "search", "Show Search", null],
          [HasBookmarks(), "bookmarks", "bookmark", "Bookmarks", ShowBookmarks]]],
    ["", [[GetFlag("PrintVisible"), "print", "print", "Print", Simple("PrintExec")]]],
    ["", [[speech, "play", "play", "Text to Speech - Play", Simple("TextToSpeechPlay")],
          [speech, "stop", "stop", "Text to Speech - Stop", Simple("TextToSpeechStop")]]],
    ["end", [[GetFlag("HomepageVisible"), "home", "home", "Author Homepage", Simple("HomepageExec")],
             [GetFlag("ReviewsVisible"), "reviews", "reviews", "Reviews and Comments", Simple("ReviewsExec")],
             [GetFlag("ContactVisible"), "contact", "contact", "Contact Author", Simple("ContactExec")],
             [GetFlag("QuilletVisible"), "quillet", "about", "eBook Quillet", Simple("QuilletExec")]]]
  ];
  var bar = document.getElementById("bar");
  for (var g = 0; g < groups.length; g++) {
    var present = groups[g][1].filter(function (item) { return item[0]; });
    if (present.length === 0) continue;
    var group = document.createElement("div");
    group.className = "group" + (groups[g][0] ? " " + groups[g][0] : "");
    for (var i = 0; i < present.length; i++) {
      var p = present[i];
      group.appendChild(MakeButton(p[1], p[2], p[3], p[4]));
    }
    bar.appendChild(group);
  }
  if (Buttons.bookmarks) Buttons.bookmarks.el.setAttribute("aria-haspopup", "menu");
  if (Buttons.back) SetEnabled(Buttons.back, false);
  if (Buttons.forward) SetEnabled(Buttons.forward, false);
  SetLeftPanelButton(GetFlag("LeftPanelIsOpen"));
  SetSearchButton(GetFlag("SearchIsOpen"));
}

/* Callbacks the viewer calls. */
function onBackStateChange(CurState) { if (Buttons.back) SetEnabled(Buttons.back, IsTrue(CurState)); }
function onForwardStateChange(CurState) { if (Buttons.forward) SetEnabled(Buttons.forward, IsTrue(CurState)); }
function onLeftPanelOpen() { SetLeftPanelButton(true); }
function onLeftPanelClose() { SetLeftPanelButton(false); }
function onSearchOpen() { SetSearchButton(true); }
function onSearchClose() { SetSearchButton(false); }

function Init(controlBar) {
  ControlBar = controlBar;
  WriteButtons();
}
