// The key filter of each pane.
#include "core/viewer/key_filter.h"

#include <gtest/gtest.h>

namespace quillet::viewer {
namespace {

struct Case {
  Pane pane;
  KeySettings settings;
  KeyPress press;
  bool stopped;
};

class KeyFilterTest : public testing::TestWithParam<Case> {};

TEST_P(KeyFilterTest, StopsExactlyTheListedKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(StopsKey(c.pane, c.press, c.settings), c.stopped);
}

constexpr KeySettings kNone{};
constexpr KeySettings kNoCtrl{true, false};
constexpr KeySettings kNoAlt{false, true};
constexpr KeyPress kCtrlN{KeyName::N, true, false};
constexpr KeyPress kPlainN{KeyName::N, false, false};
constexpr KeyPress kF5{KeyName::F5, false, false};
constexpr KeyPress kCtrlF5{KeyName::F5, true, false};
constexpr KeyPress kCtrlP{KeyName::Other, true, false};
constexpr KeyPress kAltLeft{KeyName::Other, false, true};
constexpr KeyPress kLetter{KeyName::Other, false, false};

INSTANTIATE_TEST_SUITE_P(
    Panes, KeyFilterTest,
    testing::Values(Case{Pane::Browser, kNone, kCtrlN, true}, Case{Pane::Browser, kNone, kF5, true},
                    Case{Pane::Browser, kNone, kCtrlF5, true}, Case{Pane::Browser, kNone, kPlainN, false},
                    Case{Pane::Browser, kNone, kCtrlP, false}, Case{Pane::Browser, kNone, kAltLeft, false},
                    Case{Pane::Browser, kNoCtrl, kCtrlP, true}, Case{Pane::Browser, kNoCtrl, kAltLeft, false},
                    Case{Pane::Browser, kNoAlt, kAltLeft, true}, Case{Pane::Browser, kNoAlt, kCtrlP, false},
                    Case{Pane::Browser, kNoAlt, kLetter, false},
                    // the book's switches hold for the main pane only
                    Case{Pane::Contents, kNoCtrl, kCtrlP, false}, Case{Pane::ControlBar, kNoAlt, kAltLeft, false},
                    Case{Pane::Contents, kNone, kCtrlN, true}, Case{Pane::ControlBar, kNone, kF5, true},
                    Case{Pane::Search, kNone, kCtrlF5, true}, Case{Pane::Search, kNone, kPlainN, false},
                    Case{Pane::Search, kNone, kLetter, false}));

}  // namespace
}  // namespace quillet::viewer
