/* Garden Birds: small helpers the pages share. */

/* Writes "previous / next" links at the foot of a bird page, in the order of the contents. */
var BookOrder = ["../index.html", "robin.html", "blackbird.html", "wren.html", "bluetit.html", "../feeding.html"];
var BookTitles = ["Welcome", "Robin", "Blackbird", "Wren", "Blue tit", "Feeding through the year"];

function WritePager(self) {
  var at = -1;
  for (var i = 0; i < BookOrder.length; i++) if (BookOrder[i] === self) at = i;
  if (at < 0) return;
  var pager = document.getElementById("pager");
  if (!pager) return;
  var prev = document.createElement("span");
  var next = document.createElement("span");
  if (at > 0) prev.appendChild(MakeLink(BookOrder[at - 1], "\u2190 " + BookTitles[at - 1]));
  if (at + 1 < BookOrder.length) next.appendChild(MakeLink(BookOrder[at + 1], BookTitles[at + 1] + " \u2192"));
  pager.appendChild(prev);
  pager.appendChild(next);
}

function MakeLink(href, text) {
  var a = document.createElement("a");
  a.href = href;
  a.textContent = text;
  return a;
}

/* Marks the current month in the feeding calendar. */
function MarkThisMonth() {
  var month = new Date().getMonth();
  var rows = document.querySelectorAll("table.calendar tr[data-months]");
  for (var i = 0; i < rows.length; i++) {
    var months = rows[i].getAttribute("data-months").split(",");
    for (var j = 0; j < months.length; j++) if (parseInt(months[j], 10) === month) rows[i].className = "now";
  }
  var note = document.getElementById("thismonth");
  var names = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
               "October", "November", "December"];
  if (note) note.textContent = "The highlighted row is the advice for " + names[month] + ".";
}
