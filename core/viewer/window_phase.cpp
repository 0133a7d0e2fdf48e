// The book window's phases and the legal moves between them.
#include "core/viewer/window_phase.h"

namespace quillet::viewer {

// Answers whether one phase may follow another by switching on the target and testing the source,
// and gives each phase a fixed name; no current phase is kept here.
bool IsLegalMove(WindowPhase from, WindowPhase to) {
  using P = WindowPhase;
  // Comes before the switch because the Gone case accepts any source; without it a move from Gone
  // to Gone would pass.
  if (from == P::Gone) return false;
  switch (to) {
    case P::Creating: return false;
    case P::InitPage: return from == P::Creating;
    case P::MainLoading: return from != P::Closing;
    case P::SidePanes: return from == P::MainLoading;
    case P::Closing: return from != P::Closing;
    case P::Gone: return true;
  }
  return false;
}

const char* PhaseName(WindowPhase phase) {
  switch (phase) {
    case WindowPhase::Creating: return "creating";
    case WindowPhase::InitPage: return "init page";
    case WindowPhase::MainLoading: return "main loading";
    case WindowPhase::SidePanes: return "side panes";
    case WindowPhase::Closing: return "closing";
    case WindowPhase::Gone: return "gone";
  }
  return "?";
}

}  // namespace quillet::viewer
