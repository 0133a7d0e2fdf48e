// Key events handed back by the web engine go to the pane they first went to.
#include "core/objects/compiler/key_routes.h"

#include <gtest/gtest.h>

namespace quillet::compiler_objects {
namespace {

using Kind = KeyRoutes::Kind;

// An event is known by its kind, key and time, and the first pane it is routed to is remembered.
// When the same event comes again, the answer is that first pane if the focus is now elsewhere, or
// null if the event should simply go on. Each call adds to what the object remembers, so the order
// of the calls matters.
TEST(KeyRoutesTest, AnEventHandedBackGoesWhereItWentFirst) {
  // Only the addresses of these two serve, as marks for two different panes.
  const int settings = 0, switcher = 0;
  const void* page = &settings;
  const void* other = &switcher;
  constexpr uint32_t kTab = 23;
  KeyRoutes routes;
  EXPECT_EQ(routes.Route(Kind::Press, kTab, 100, page), nullptr) << "a new event goes on";
  EXPECT_EQ(routes.Route(Kind::Press, kTab, 100, page), nullptr) << "back while the focus stays";
  EXPECT_EQ(routes.Route(Kind::Release, kTab, 108, page), nullptr);
  // The press moved the focus on; the release comes back after that.
  EXPECT_EQ(routes.Route(Kind::Release, kTab, 108, other), page) << "back after the focus moved";
  EXPECT_EQ(routes.Route(Kind::Release, kTab, 108, nullptr), page) << "the focus outside the panes";
  EXPECT_EQ(routes.Route(Kind::Press, kTab, 108, other), nullptr) << "a press is another event than a release";
  EXPECT_EQ(routes.Route(Kind::Press, kTab, 200, other), nullptr) << "a later press of the key is new";
  EXPECT_EQ(routes.Route(Kind::Press, kTab + 1, 100, other), nullptr) << "another key at the same time is new";

  const void* none = nullptr;
  EXPECT_EQ(routes.Route(Kind::Press, 50, 300, none), nullptr);
  EXPECT_EQ(routes.Route(Kind::Press, 50, 300, page), nullptr) << "first seen outside the panes: nowhere to go back";
}

TEST(KeyRoutesTest, RemembersOnlyRecentEvents) {
  const int pane = 0, other = 0;
  KeyRoutes routes;
  EXPECT_EQ(routes.Route(Kind::Press, 38, 1, &pane), nullptr);
  // Another 198 presses, at the times 2 to 199, push the press at time 1 out of memory.
  for (uint32_t t = 2; t < 200; ++t) routes.Route(Kind::Press, 38, t, &pane);
  EXPECT_EQ(routes.Route(Kind::Press, 38, 1, &other), nullptr) << "long forgotten: treated as new";
  // The newest event is still known, so it is sent back to its first pane.
  EXPECT_EQ(routes.Route(Kind::Press, 38, 199, &other), &pane);
}

}  // namespace
}  // namespace quillet::compiler_objects
