// The key filter of each pane.
#include "core/viewer/key_filter.h"

#include <gtest/gtest.h>

namespace quillet::viewer {
namespace {

// Runs tables of key presses through StopsKey, OpensFindBar and ReaderKeyCommand, and a few wheel
// turns through WheelZooms. Each row joins a pane, the book's switches and a press, built from the
// constants below, with the expected answer. This type serves both the stop filter and the find
// shortcut, so its flag means something different in each; the reader's commands have a row type
// of their own because their answer is a command or nothing. The filter and the find shortcut have
// to agree: Ctrl+F in a book without Ctrl keys is stopped, and so must not open the bar.
struct Case {
  Pane pane;
  KeySettings settings;
  KeyPress press;
  bool expected;  // stopped, or for the find shortcut: opens the bar
};

class KeyFilterTest : public testing::TestWithParam<Case> {};

// Ctrl+N and F5, with or without Ctrl, are expected to be stopped even when the book sets no
// switch, while a plain N passes. Other combinations are stopped only by the switch for their
// modifier: Ctrl+P under kNoCtrl, Alt+Left under kNoAlt, and neither under the other's switch.
TEST_P(KeyFilterTest, StopsExactlyTheListedKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(StopsKey(c.pane, c.press, c.settings), c.expected);
}

// No switch set, so whatever is still stopped with this is stopped regardless of the book's
// wishes.
constexpr KeySettings kNone{};
// The switches are given by position, Ctrl first and Alt second. Both are plain bools, so swapping
// them would still compile and quietly turn the rows around.
constexpr KeySettings kNoCtrl{true, false};
constexpr KeySettings kNoAlt{false, true};
// After the key come Ctrl and then Alt, again by position.
constexpr KeyPress kCtrlN{KeyName::N, true, false};
constexpr KeyPress kPlainN{KeyName::N, false, false};
constexpr KeyPress kF5{KeyName::F5, false, false};
constexpr KeyPress kCtrlF5{KeyName::F5, true, false};
// Carries KeyName::Other, as kAltLeft does, and so stands for a combination whose key has no name
// of its own here. The command table uses kCtrlPrint and kAltLeftArrow instead, which carry the
// named keys.
constexpr KeyPress kCtrlP{KeyName::Other, true, false};
constexpr KeyPress kAltLeft{KeyName::Other, false, true};
constexpr KeyPress kLetter{KeyName::Other, false, false};
constexpr KeyPress kCtrlF{KeyName::F, true, false};
constexpr KeyPress kCtrlAltF{KeyName::F, true, true};
constexpr KeyPress kPlainF{KeyName::F, false, false};

// The prefix "Panes" is used again for the find shortcut; this is allowed because GoogleTest joins
// the prefix with the fixture's name, which differs.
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
                    Case{Pane::Search, kNone, kLetter, false},
                    // the find shortcut reaches the page first
                    Case{Pane::Browser, kNone, kCtrlF, false}, Case{Pane::Browser, kNoCtrl, kCtrlF, true}));

// The find bar opens from the main pane only, and never for a press the filter stops.
class FindShortcutTest : public testing::TestWithParam<Case> {};

// Ctrl must be held and Alt must not: Ctrl+Alt+F is refused both with no switch set and under
// kNoAlt. The Alt switch by itself leaves Ctrl+F working, whereas the Ctrl switch takes it away.
TEST_P(FindShortcutTest, OpensOnlyForUnstoppedCtrlFInTheMainPane) {
  const Case& c = GetParam();
  EXPECT_EQ(OpensFindBar(c.pane, c.press, c.settings), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, FindShortcutTest,
    testing::Values(Case{Pane::Browser, kNone, kCtrlF, true}, Case{Pane::Browser, kNoAlt, kCtrlF, true},
                    Case{Pane::Browser, kNoCtrl, kCtrlF, false}, Case{Pane::Browser, kNone, kCtrlAltF, false},
                    Case{Pane::Browser, kNoAlt, kCtrlAltF, false}, Case{Pane::Browser, kNone, kPlainF, false},
                    Case{Pane::Browser, kNone, kCtrlP, false}, Case{Pane::Contents, kNone, kCtrlF, false},
                    Case{Pane::Search, kNone, kCtrlF, false}, Case{Pane::ControlBar, kNone, kCtrlF, false}));

// The reader's shortcuts: main pane only, each with exactly its own modifier, and none where the
// book switched the carrying modifier off.
struct CommandCase {
  Pane pane;
  KeySettings settings;
  KeyPress press;
  // Empty when the press is no command, be it for the wrong pane, the wrong modifier or a switch
  // of the book.
  std::optional<ReaderCommand> expected;
};

// A fixture has a single parameter type, so these rows cannot share one with the Case tables.
class ReaderCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ReaderCommandTest, GivesTheCommandOfThePress) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(ReaderKeyCommand(c.pane, c.press, c.settings), c.expected);
}

// The third switch takes away printing alone: Ctrl+P gives no command under it, while Ctrl+Plus
// still zooms in.
constexpr KeySettings kNoPrint{false, false, true};
constexpr KeyPress kCtrlPlus{KeyName::Plus, true, false};
constexpr KeyPress kCtrlMinus{KeyName::Minus, true, false};
constexpr KeyPress kCtrlZero{KeyName::Zero, true, false};
constexpr KeyPress kCtrlPrint{KeyName::P, true, false};
constexpr KeyPress kAltLeftArrow{KeyName::Left, false, true};
constexpr KeyPress kAltRightArrow{KeyName::Right, false, true};
// The right key with one modifier too many. Having Ctrl among the modifiers is not enough for
// zooming in; Alt must be up as well.
constexpr KeyPress kCtrlAltPlus{KeyName::Plus, true, true};
// A named key under the wrong modifier: Left means Back with Alt, but nothing with Ctrl or, as in
// kPlainLeft, by itself.
constexpr KeyPress kCtrlLeft{KeyName::Left, true, false};
constexpr KeyPress kPlainPlus{KeyName::Plus, false, false};
constexpr KeyPress kPlainLeft{KeyName::Left, false, false};

// The switches are tried crosswise. Under kNoCtrl zoom and print vanish while Alt+Left still goes
// back; under kNoAlt going back vanishes while Ctrl+Minus still zooms out.
INSTANTIATE_TEST_SUITE_P(Shortcuts, ReaderCommandTest,
                         testing::Values(CommandCase{Pane::Browser, kNone, kCtrlPlus, ReaderCommand::ZoomIn},
                                         CommandCase{Pane::Browser, kNone, kCtrlMinus, ReaderCommand::ZoomOut},
                                         CommandCase{Pane::Browser, kNone, kCtrlZero, ReaderCommand::ZoomReset},
                                         CommandCase{Pane::Browser, kNone, kCtrlPrint, ReaderCommand::Print},
                                         CommandCase{Pane::Browser, kNone, kCtrlF, ReaderCommand::Find},
                                         CommandCase{Pane::Browser, kNone, kAltLeftArrow, ReaderCommand::Back},
                                         CommandCase{Pane::Browser, kNone, kAltRightArrow, ReaderCommand::Forward},
                                         // the book's switches
                                         CommandCase{Pane::Browser, kNoCtrl, kCtrlPlus, std::nullopt},
                                         CommandCase{Pane::Browser, kNoCtrl, kCtrlZero, std::nullopt},
                                         CommandCase{Pane::Browser, kNoCtrl, kCtrlPrint, std::nullopt},
                                         CommandCase{Pane::Browser, kNoCtrl, kAltLeftArrow, ReaderCommand::Back},
                                         CommandCase{Pane::Browser, kNoAlt, kAltLeftArrow, std::nullopt},
                                         CommandCase{Pane::Browser, kNoAlt, kCtrlMinus, ReaderCommand::ZoomOut},
                                         CommandCase{Pane::Browser, kNoPrint, kCtrlPrint, std::nullopt},
                                         CommandCase{Pane::Browser, kNoPrint, kCtrlPlus, ReaderCommand::ZoomIn},
                                         // other modifiers, or none
                                         CommandCase{Pane::Browser, kNone, kCtrlAltPlus, std::nullopt},
                                         CommandCase{Pane::Browser, kNone, kCtrlLeft, std::nullopt},
                                         CommandCase{Pane::Browser, kNone, kPlainPlus, std::nullopt},
                                         CommandCase{Pane::Browser, kNone, kPlainLeft, std::nullopt},
                                         // the other panes keep their presses
                                         CommandCase{Pane::Contents, kNone, kCtrlPlus, std::nullopt},
                                         CommandCase{Pane::Search, kNone, kAltLeftArrow, std::nullopt},
                                         CommandCase{Pane::ControlBar, kNone, kCtrlPrint, std::nullopt}));

// The second argument tells whether Ctrl is held. The wheel follows the same switch as the zoom
// keys, so a book without Ctrl keys has no wheel zoom either, while its Alt switch makes no
// difference.
TEST(WheelZoomTest, OnlyCtrlInTheMainPaneOfABookWithCtrlKeys) {
  EXPECT_TRUE(WheelZooms(Pane::Browser, true, kNone));
  EXPECT_TRUE(WheelZooms(Pane::Browser, true, kNoAlt));
  EXPECT_FALSE(WheelZooms(Pane::Browser, false, kNone));
  EXPECT_FALSE(WheelZooms(Pane::Browser, true, kNoCtrl));
  EXPECT_FALSE(WheelZooms(Pane::Contents, true, kNone));
}

}  // namespace
}  // namespace quillet::viewer
