// The book window's phases from creation to destruction, and which moves between them are legal.
#pragma once

namespace quillet::viewer {

//   Creating     built and configured; not shown yet, or shown without a book to open
//   InitPage     the main pane shows the book's init page, which asks for the start pages
//   MainLoading  the main pane loads its start page; the other panes wait until it is drawn
//   SidePanes    the contents, search and control-bar panes are made (once) and load their pages
//   Closing      the exit address is open; the panes' places are being read (bounded in time)
//   Gone         the window widget is destroyed; the object only waits for its destructor
enum class WindowPhase { Creating, InitPage, MainLoading, SidePanes, Closing, Gone };

// The legal moves:
//   Creating → InitPage                      shown, and the book has an init page
//   Creating, InitPage, MainLoading,
//     SidePanes → MainLoading                the start pages are asked for (again)
//   MainLoading → SidePanes                  the start page was drawn, or the wait ran out
//   every phase but Closing and Gone → Closing   the reader closes the window
//   every phase but Gone → Gone              the window widget is destroyed
bool IsLegalMove(WindowPhase from, WindowPhase to);

const char* PhaseName(WindowPhase phase);

}  // namespace quillet::viewer
