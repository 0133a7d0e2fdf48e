// Marks search hits in the document. First the marks of an earlier search go (their text stays
// where it was). Then, when asked, every match of each mark's pattern (made natively, so case
// and diacritics are ignored as the search ignores them) is wrapped in a span with that mark's
// style; a phrase found nowhere in one piece has its words marked instead. Marks are made one
// after the other from the start of the document, so a later one is also found inside earlier
// marks (nested marks). Text is never changed, only wrapped; nothing inside scripts, styles,
// form fields or editable content is touched. When asked, the page scrolls to the first hit,
// marked or not. Runs in a script world of its own. Returns the number of marks made.
(function (marks, request) {
  var SKIPPED = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, TEXTAREA: 1, INPUT: 1, SELECT: 1,
                  OPTION: 1, BUTTON: 1, IFRAME: 1, OBJECT: 1, svg: 1, math: 1 };
  var body = document.body;
  if (!body) return 0;

  function removeOldMarks() {
    var old = body.querySelectorAll("span[data-quillet-hit]");
    var parents = [];
    for (var i = old.length - 1; i >= 0; i--) {
      var span = old[i], parent = span.parentNode;
      if (!parent) continue;
      while (span.firstChild) parent.insertBefore(span.firstChild, span);
      parent.removeChild(span);
      parents.push(parent);
    }
    for (var j = 0; j < parents.length; j++) if (parents[j].isConnected) parents[j].normalize();
  }

  function accept(node) {
    for (var p = node.parentNode; p && p !== body; p = p.parentNode) {
      if (SKIPPED[p.nodeName] || SKIPPED[p.nodeName.toUpperCase()] || p.isContentEditable) return NodeFilter.FILTER_REJECT;
    }
    return NodeFilter.FILTER_ACCEPT;
  }

  function textNodes() {
    var nodes = [];
    var walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT, { acceptNode: accept });
    for (var n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.length) nodes.push(n);
    return nodes;
  }

  function matches(text, re) {
    var found = [];
    re.lastIndex = 0;
    for (var m = re.exec(text); m; m = re.exec(text)) {
      if (m[0].length === 0) { re.lastIndex++; continue; }
      found.push([m.index, m[0].length]);
    }
    return found;
  }

  function wrap(node, re, style, index) {
    var text = node.data;
    var found = matches(text, re);
    if (!found.length) return 0;
    var parent = node.parentNode;
    var fragment = document.createDocumentFragment();
    var at = 0;
    for (var i = 0; i < found.length; i++) {
      if (found[i][0] > at) fragment.appendChild(document.createTextNode(text.substring(at, found[i][0])));
      var span = document.createElement("span");
      span.setAttribute("style", style);
      span.setAttribute("data-quillet-hit", String(index));
      span.appendChild(document.createTextNode(text.substr(found[i][0], found[i][1])));
      fragment.appendChild(span);
      at = found[i][0] + found[i][1];
    }
    if (at < text.length) fragment.appendChild(document.createTextNode(text.substring(at)));
    parent.replaceChild(fragment, node);
    return found.length;
  }

  function markAll(pattern, style, index) {
    var re = new RegExp(pattern, "gu");
    var nodes = textNodes();
    var made = 0;
    for (var j = 0; j < nodes.length; j++) made += wrap(nodes[j], re, style, index);
    return made;
  }

  function scrollTo(rect) {
    window.scrollBy(rect.left < 0 || rect.right > window.innerWidth ? rect.left - window.innerWidth / 3 : 0,
                    rect.top - window.innerHeight / 3);
  }

  // The first hit in document order without marking it.
  function scrollToFirstMatch() {
    var patterns = [];
    for (var k = 0; k < marks.length; k++) {
      if (!marks[k].pattern) continue;
      patterns.push(new RegExp(marks[k].pattern, "gu"));
      for (var f = 0; f < marks[k].fallback.length; f++) patterns.push(new RegExp(marks[k].fallback[f], "gu"));
    }
    var nodes = textNodes();
    for (var j = 0; j < nodes.length; j++) {
      for (var p = 0; p < patterns.length; p++) {
        var found = matches(nodes[j].data, patterns[p]);
        if (!found.length) continue;
        var range = document.createRange();
        range.setStart(nodes[j], found[0][0]);
        range.setEnd(nodes[j], found[0][0] + found[0][1]);
        scrollTo(range.getBoundingClientRect());
        return;
      }
    }
  }

  removeOldMarks();
  if (!request.mark) {
    if (request.scroll) scrollToFirstMatch();
    return 0;
  }
  var made = 0;
  for (var k = 0; k < marks.length; k++) {
    if (!marks[k].pattern) continue;
    var count = markAll(marks[k].pattern, marks[k].style, k);
    for (var f = 0; count === 0 && f < marks[k].fallback.length; f++) made += markAll(marks[k].fallback[f], marks[k].style, k);
    made += count;
  }
  if (request.scroll) {
    var first = body.querySelector("span[data-quillet-hit]");
    if (first) scrollTo(first.getBoundingClientRect());
  }
  return made;
})
