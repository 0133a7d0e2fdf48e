// The book window's phase moves: every pair against the table of named moves, so that a move
// added or lost shows. Nothing leaves Gone, and nothing but Gone leaves Closing.
#include "core/viewer/window_phase.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace quillet::viewer {
namespace {

using P = WindowPhase;
constexpr P kAll[] = {P::Creating, P::InitPage, P::MainLoading, P::SidePanes, P::Closing, P::Gone};

TEST(WindowPhaseTest, OnlyTheNamedMovesAreLegal) {
  const std::set<std::pair<P, P>> legal = {
      {P::Creating, P::InitPage},     {P::Creating, P::MainLoading},
      {P::InitPage, P::MainLoading},  {P::MainLoading, P::MainLoading},
      {P::SidePanes, P::MainLoading},  // start pages asked for again
      {P::MainLoading, P::SidePanes}, {P::Creating, P::Closing},
      {P::InitPage, P::Closing},      {P::MainLoading, P::Closing},
      {P::SidePanes, P::Closing},     {P::Creating, P::Gone},
      {P::InitPage, P::Gone},         {P::MainLoading, P::Gone},
      {P::SidePanes, P::Gone},        {P::Closing, P::Gone},
  };
  for (P from : kAll)
    for (P to : kAll)
      EXPECT_EQ(IsLegalMove(from, to), legal.count({from, to}) == 1) << PhaseName(from) << " -> " << PhaseName(to);
}

}  // namespace
}  // namespace quillet::viewer
