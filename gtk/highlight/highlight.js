// Marks search hits in the document: every occurrence of each word, ignoring case, is wrapped in a
// span with that word's style. Words are searched one after the other from the start of the
// document, so a later word is also found inside earlier marks (nested marks). Text is never
// changed, only wrapped; nothing inside scripts, styles, form fields or editable content is
// touched. Runs in a script world of its own. Returns the number of marks made.
(function (marks, wholeWords) {
  var SKIPPED = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, TEXTAREA: 1, INPUT: 1, SELECT: 1,
                  OPTION: 1, BUTTON: 1, IFRAME: 1, OBJECT: 1, svg: 1, math: 1 };
  var body = document.body;
  if (!body) return 0;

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

  function pattern(word) {
    var escaped = word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    if (wholeWords) escaped = "(?<![\\p{L}\\p{N}_])" + escaped + "(?![\\p{L}\\p{N}_])";
    return new RegExp(escaped, "giu");
  }

  function wrap(node, re, style, index) {
    var text = node.data;
    var found = [];
    re.lastIndex = 0;
    for (var m = re.exec(text); m; m = re.exec(text)) {
      if (m[0].length === 0) { re.lastIndex++; continue; }
      found.push([m.index, m[0].length]);
    }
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

  var made = 0;
  for (var k = 0; k < marks.length; k++) {
    if (!marks[k].word) continue;
    var re = pattern(marks[k].word);
    var nodes = textNodes();
    for (var j = 0; j < nodes.length; j++) made += wrap(nodes[j], re, marks[k].style, k);
  }
  return made;
})
