/* The Modern search pane: the query runs as the reader types, after a short pause (Enter runs it
   at once), through window.external.Search in relevance order; each result shows its title and the
   text around its first hit. The query field has the keyboard whenever the pane is shown. Down
   leaves the field for the results, Up and Down walk them, Home and End jump to their ends, Enter
   opens one (the viewer moves it to the main pane), Escape empties the field. */
var Search = null;
var HighlightOffered = false;
var TypingPause = 300;
var Timer = 0;
var LastQuery = null;

function Init(search) {
  Search = search;
  try { HighlightOffered = Search.HighlightEnabled ? true : false; } catch (e) { HighlightOffered = false; }
  document.getElementById("hlrow").style.display = HighlightOffered ? "" : "none";
  var query = document.getElementById("query");
  query.oninput = function () { Schedule(TypingPause); };
  query.onkeydown = function (ev) {
    if (ev.key === "Enter") { Schedule(0); return false; }
    if (ev.key === "Escape" && query.value) { query.value = ""; Schedule(0); return false; }
    if (ev.key === "ArrowDown" && FocusResult(0)) return false;
    return true;
  };
  ["wholewords", "allwords", "highlight"].forEach(function (id) {
    document.getElementById(id).onchange = function () { LastQuery = null; Schedule(0); };
  });
  document.getElementById("results").onkeydown = ResultKey;
  /* Whenever the pane is shown again, or the window gives it the keyboard, the field takes it
     unless a result or an option has it. */
  document.addEventListener("visibilitychange", function () { if (!document.hidden) FocusQuery(false); });
  window.addEventListener("focus", function () { FocusQuery(false); });
  FocusQuery(true);
}

function FocusQuery(always) {
  var active = document.activeElement;
  if (!always && active && active !== document.body) return;
  var query = document.getElementById("query");
  query.focus();
  query.select();
}

function Schedule(delay) {
  clearTimeout(Timer);
  Timer = setTimeout(RunSearch, delay);
}

function ResultLinks() {
  return document.querySelectorAll("#results a");
}

function FocusResult(index) {
  var links = ResultLinks();
  if (index < 0 || index >= links.length) return false;
  links[index].focus();
  return true;
}

function ResultKey(ev) {
  var links = ResultLinks();
  var at = Array.prototype.indexOf.call(links, document.activeElement);
  if (at < 0 || ev.altKey || ev.ctrlKey || ev.metaKey) return true;
  var to = -2;
  if (ev.key === "ArrowDown") to = Math.min(at + 1, links.length - 1);
  else if (ev.key === "ArrowUp") to = at - 1;
  else if (ev.key === "Home") to = 0;
  else if (ev.key === "End") to = links.length - 1;
  if (to === -2) return true;
  if (to < 0) document.getElementById("query").focus();
  else links[to].focus();
  return false;
}

function SetStatus(text) {
  document.getElementById("status").textContent = text;
}

function Checked(id) {
  return document.getElementById(id).checked;
}

function RunSearch() {
  var query = document.getElementById("query").value;
  var key = [query, Checked("allwords"), Checked("wholewords"), Checked("highlight")].join("\n");
  /* A pause after a key that changed nothing (an arrow, Shift) runs nothing again. */
  if (key === LastQuery) return;
  LastQuery = key;
  var results = document.getElementById("results");
  results.textContent = "";
  if (!query.trim()) {
    SetStatus("Type to search this book");
    return;
  }
  var count = 0;
  try {
    count = Search.RankedSearch(query, 1, Checked("allwords"), Checked("wholewords"),
                                HighlightOffered && Checked("highlight"));
  } catch (e) { count = 0; }
  if (!(count > 0)) {
    SetStatus("No pages match “" + query.trim() + "”");
    return;
  }
  var titles = [], locations = [], seen = {};
  for (var i = 0; i < count; i++) {
    locations.push(Search.ResultLocation(i));
    titles.push(Search.ResultTitle(i));
    seen[titles[i]] = (seen[titles[i]] || 0) + 1;
  }
  var pending = [];
  for (var j = 0; j < count; j++) {
    var link = document.createElement("a");
    link.href = locations[j];
    link.tabIndex = 0;
    var title = document.createElement("span");
    title.className = "title";
    title.textContent = titles[j] ? titles[j] : PagePlace(locations[j]);
    link.appendChild(title);
    if (titles[j] && seen[titles[j]] > 1) {
      var place = document.createElement("span");
      place.className = "place";
      place.textContent = PagePlace(locations[j]);
      link.appendChild(place);
    }
    var snippet = document.createElement("span");
    snippet.className = "snippet";
    link.appendChild(snippet);
    pending.push([snippet, j]);
    var item = document.createElement("li");
    item.appendChild(link);
    results.appendChild(item);
  }
  SetStatus(count === 1 ? "1 page found" : count + " pages found");
  ShowSnippets(pending, Search);
}

/* The page's folder and file name inside the book, from its address. */
function PagePlace(location) {
  var place = location.replace(/^quillet:\/\/\/?/i, "");
  try { return decodeURIComponent(place); } catch (e) { return place; }
}

/* The first screenful of snippets comes at once; the rest as the list scrolls near them. The
   Search object escapes the page's text and marks the hits. */
var SnippetObserver = null;
function ShowSnippets(pending, search) {
  if (SnippetObserver) SnippetObserver.disconnect();
  function fill(item) {
    if (item[0].getAttribute("data-filled")) return;
    item[0].setAttribute("data-filled", "1");
    var html = "";
    try { html = search.ResultSnippet(item[1]); } catch (e) { html = ""; }
    item[0].innerHTML = html;
  }
  var first = Math.min(pending.length, 8);
  for (var i = 0; i < first; i++) fill(pending[i]);
  if (first === pending.length || !window.IntersectionObserver) {
    for (var j = first; j < pending.length; j++) fill(pending[j]);
    return;
  }
  var byElement = new Map();
  SnippetObserver = new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      if (!entry.isIntersecting) return;
      SnippetObserver.unobserve(entry.target);
      fill(byElement.get(entry.target));
    });
  }, { rootMargin: "400px 0px" });
  for (var k = first; k < pending.length; k++) {
    byElement.set(pending[k][0], pending[k]);
    SnippetObserver.observe(pending[k][0]);
  }
}
