// Shared by the settings pages: the script objects, collapsible sections with help, and the
// binding of fields to project parameters.
var ext = window.external;
var quillet = ext.Project;
var common = ext.Common;
var InitValues = false;
var PageName = document.body ? document.body.getAttribute('data-page') : '';

// Dialogs are asked for when used, so that a page still loads where the object is missing.
function dialogs() { return window.external.Dialogs; }

// Runs fn and shows what went wrong instead of letting a script error pass unseen.
function guarded(fn) {
  try { return fn(); } catch (e) { common.AppWarningBox('eBook Quillet', String(e && e.message || e)); }
  return undefined;
}

var ICONS = {
  expander: '<svg viewBox="0 0 16 16"><path d="M3.3 5.3a1 1 0 0 1 1.4 0L8 8.6l3.3-3.3a1 1 0 1 1 1.4 1.4l-4 4a1 1 0 0 1-1.4 0l-4-4a1 1 0 0 1 0-1.4z"/></svg>',
  help: '<svg viewBox="0 0 16 16"><path d="M8 1a7 7 0 1 0 0 14A7 7 0 0 0 8 1zm0 11.5a1 1 0 1 1 0-2 1 1 0 0 1 0 2zm1.2-4.2c-.5.3-.7.5-.7.9v.3h-1.6v-.4c0-1 .5-1.5 1.1-1.9.5-.3.8-.5.8-1S8.4 5.3 8 5.3c-.5 0-.9.3-1 .9L5.5 5.9C5.8 4.6 6.7 3.8 8 3.8c1.4 0 2.5.9 2.5 2.2 0 1.1-.6 1.6-1.3 2.3z"/></svg>'
};

function param(name) {
  var dash = name.indexOf('-');
  return { section: name.substring(0, dash), key: name.substring(dash + 1) };
}
function getParam(name) { var p = param(name); return quillet.GetParam(p.section, p.key); }
function setParam(name, value) {
  if (InitValues) return;
  var p = param(name);
  quillet.SetParam(p.section, p.key, value);
}

// Sections: a header with an expand button and a help button; the state is page layout, kept
// without marking the project modified.
function setupSections() {
  var groups = document.querySelectorAll('.group');
  for (var i = 0; i < groups.length; i++) (function (g) {
    var header = g.querySelector('header');
    var exp = document.createElement('button');
    exp.className = 'icon-button expander';
    exp.title = 'Show or hide this section';
    exp.innerHTML = ICONS.expander;
    exp.onclick = function () { toggleSection(g); };
    header.insertBefore(exp, header.firstChild);
    if (g.getAttribute('data-help')) {
      var help = document.createElement('button');
      help.className = 'icon-button help';
      help.title = 'Help';
      help.innerHTML = ICONS.help;
      help.onclick = function (e) { showHelp(g, e); };
      header.appendChild(help);
    }
  })(groups[i]);
}

function toggleSection(g) {
  var collapsed = !g.classList.contains('collapsed');
  g.classList.toggle('collapsed', collapsed);
  quillet.SetParamNoModify('CompilerPages', 'CollExp' + g.id, collapsed ? 'Coll' : 'Exp');
}

function showHelp(g, e) {
  var url = 'quillet://quillet/pages/' + g.getAttribute('data-help');
  var w = parseInt(g.getAttribute('data-hw') || '400', 10);
  var h = helpHeight(url, w, parseInt(g.getAttribute('data-hh') || '250', 10));
  common.ShowPopup(url, e.screenX - 30, e.screenY + 15, w, h);
}

// The height a help text needs at the popup's width, laid out here with the popup's own style,
// so that the popup shows the whole text; at least `least`.
function helpHeight(url, width, least) {
  try {
    var request = new XMLHttpRequest();
    request.open('GET', url, false);
    request.send();
    var help = new DOMParser().parseFromString(request.responseText, 'text/html');
    var box = document.createElement('div');
    box.className = 'help-measure';
    box.style.width = width + 'px';
    box.innerHTML = help.body.innerHTML;
    document.body.appendChild(box);
    var needed = Math.ceil(box.getBoundingClientRect().height);
    box.remove();
    return Math.max(least, needed);
  } catch (err) {
    return least;
  }
}

function restoreLayout() {
  var groups = document.querySelectorAll('.group');
  for (var i = 0; i < groups.length; i++)
    groups[i].classList.toggle('collapsed', quillet.GetParam('CompilerPages', 'CollExp' + groups[i].id) == 'Coll');
  var x = parseInt(quillet.GetParam('CompilerPages', 'ScrollX' + PageName), 10) || 0;
  var y = parseInt(quillet.GetParam('CompilerPages', 'ScrollY' + PageName), 10) || 0;
  window.scrollTo(x, y);
}

function PageExit() {
  try {
    quillet.SetParamNoModify('CompilerPages', 'ScrollX' + PageName, String(window.scrollX));
    quillet.SetParamNoModify('CompilerPages', 'ScrollY' + PageName, String(window.scrollY));
  } catch (e) { }
}

// Fields: data-param names the parameter; check boxes write "1" or "0" on click, text fields
// write on every change of their value.
function fields() { return document.querySelectorAll('[data-param]'); }

function fillFields() {
  var list = fields();
  for (var i = 0; i < list.length; i++) {
    var f = list[i], v = getParam(f.getAttribute('data-param'));
    if (f.type == 'checkbox') f.checked = v == '1';
    else if (f.tagName == 'SELECT') selectTemplate(f, v);
    else f.value = v;
    if (f.getAttribute('data-kind') == 'color') paintSwatch(f);
  }
}

function bindFields() {
  var list = fields();
  for (var i = 0; i < list.length; i++) (function (f) {
    var name = f.getAttribute('data-param');
    if (f.type == 'checkbox') {
      f.addEventListener('click', function () { setParam(name, f.checked ? '1' : '0'); fieldChanged(f); });
    } else if (f.tagName == 'SELECT') {
      f.addEventListener('change', function () { setParam(name, f.value); fieldChanged(f); });
    } else if (f.type == 'number') {
      f.addEventListener('input', function () {
        if (!numberAccepted(f)) return;
        setParam(name, f.value);
        fieldChanged(f);
      });
    } else {
      f.addEventListener('input', function () {
        setParam(name, f.value);
        if (f.getAttribute('data-kind') == 'color') paintSwatch(f);
        fieldChanged(f);
      });
    }
  })(list[i]);
}

// A size field takes only a whole number of pixels, at least its min (0 without one). Anything
// else is refused: the setting keeps its value and a message under the row says why.
function numberAccepted(f) {
  var least = parseInt(f.getAttribute('min') || '0', 10);
  var ok = /^[0-9]+$/.test(f.value) && parseInt(f.value, 10) >= least;
  refusalNote(f, ok ? '' : 'Enter a whole number of pixels, ' + least + ' or more; the setting keeps ' +
                               getParam(f.getAttribute('data-param')) + '.');
  return ok;
}

// The message under a field's row that says why a value was refused; an empty text hides it.
function refusalNote(f, text) {
  f.classList.toggle('invalid', text != '');
  var row = f.closest('.row');
  var note = document.getElementById(f.id + 'Refused');
  if (text != '' && !note) {
    note = document.createElement('p');
    note.id = f.id + 'Refused';
    note.className = 'refused';
    note.setAttribute('role', 'alert');
    row.parentNode.insertBefore(note, row.nextSibling);
  }
  if (note) {
    note.textContent = text;
    note.classList.toggle('hidden', text == '');
  }
}

// Pages define onFieldChange(field) and updateStates() for their own rules.
function fieldChanged(f) {
  if (InitValues) return;
  if (window.onFieldChange) onFieldChange(f);
  if (window.updateStates) updateStates();
}

function setEnabled(ids, on) {
  for (var i = 0; i < ids.length; i++) {
    var el = document.getElementById(ids[i]);
    if (!el) continue;
    el.disabled = !on;
    el.classList.toggle('inputdisabled', !on);
    var browse = document.getElementById(ids[i] + 'Browse');
    if (browse) { browse.disabled = !on; browse.classList.toggle('inputdisabled', !on); }
  }
}

// Writes a field's value as the author had typed it: the field and the parameter both change.
function putField(id, value) {
  var f = document.getElementById(id);
  f.value = value;
  setParam(f.getAttribute('data-param'), value);
  if (f.getAttribute('data-kind') == 'color') paintSwatch(f);
}

function paintSwatch(f) {
  var swatch = document.getElementById(f.id + 'Swatch');
  if (swatch) swatch.style.background = /^[0-9a-fA-F]{6}$/.test(f.value) ? '#' + f.value : 'transparent';
}

// Colours and folders are taken only when the answer differs from the current value.
function browseColor(id) {
  guarded(function () {
    var f = document.getElementById(id);
    var answer = dialogs().GetColor(f.value);
    if (answer != '' && !common.StrICompare(answer, f.value)) { putField(id, answer); fieldChanged(f); }
  });
}

function browseFolder(id, title) {
  return guarded(function () {
    var f = document.getElementById(id);
    var answer = dialogs().GetDirectory(f.value, title || 'Select Folder');
    if (answer != '' && !common.StrICompare(answer, f.value)) { putField(id, answer); return answer; }
    return '';
  });
}

function selectTemplate(select, value) {
  select.selectedIndex = -1;
  for (var i = 0; i < select.options.length; i++)
    if (common.StrICompare(select.options[i].value, value)) select.selectedIndex = i;
}

// The keyboard comes to this page (the program calls it): a control that has the focus keeps
// it, otherwise the first field that can be edited now takes it.
function focusPage() {
  // The check panel sends the author here with the field to mend in the address.
  var wanted = /[?&]field=([^&]*)/.exec(location.search);
  if (wanted && !focusPage.done) {
    focusPage.done = true;
    var field = document.getElementById(decodeURIComponent(wanted[1]));
    if (field) {
      var group = field.closest('.group');
      if (group && group.classList.contains('collapsed')) toggleSection(group);
      field.scrollIntoView({ block: 'center' });
      field.focus();
      return;
    }
  }
  var active = document.activeElement;
  if (active && active != document.body && active != document.documentElement) return;
  var list = fields();
  for (var i = 0; i < list.length; i++) {
    var f = list[i];
    if (!f.disabled && !f.readOnly && f.offsetParent !== null) { f.focus(); return; }
  }
}

// A note from the program that asks nothing (a recent project that is gone): a banner at the top
// of the page until it is closed or the page is left.
function showNote(text) {
  var note = document.getElementById('Note');
  if (!note) {
    note = document.createElement('div');
    note.id = 'Note';
    note.className = 'note-banner';
    note.setAttribute('role', 'status');
    var words = document.createElement('span');
    var close = document.createElement('button');
    close.className = 'note-close';
    close.title = 'Close';
    close.textContent = '\u2715';
    close.onclick = function () { note.remove(); };
    note.appendChild(words);
    note.appendChild(close);
    document.body.insertBefore(note, document.body.firstChild);
  }
  note.firstChild.textContent = text;
}

function InitVals() {
  InitValues = true;
  try {
    if (window.beforeFill) beforeFill();
    fillFields();
    restoreLayout();
    if (window.updateStates) updateStates();
  } finally {
    InitValues = false;
  }
}

function startPage() {
  setupSections();
  bindFields();
  InitVals();
  window.addEventListener('pagehide', PageExit);
}
