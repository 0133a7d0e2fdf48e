// The Popup object: its members and the order in which it drives the popup window.
#include "core/objects/popup_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::objects {
namespace {

// Writes the calls that act on the window into one list, so a test can compare their order as well
// as their arguments. Reading the work area leaves no entry.
class FakePopup : public PopupHost {
 public:
  void NavigatePopup(const std::string& url) override { calls.push_back("navigate " + url); }
  void HidePopup() override { calls.push_back("hide"); }
  viewer::Rect PopupWorkArea() const override { return work_area; }
  void ShowPopupAt(const viewer::Rect& r) override {
    calls.push_back("show " + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
                    "x" + std::to_string(r.height));
  }
  viewer::Rect work_area{0, 0, 1024, 738};
  std::vector<std::string> calls;
};

TEST(PopupObjectTest, MembersAreShowAndHide) {
  auto members = PopupObject::MemberTable();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "Show");
  EXPECT_EQ(members[0].dispid, 201);
  EXPECT_EQ(members[0].argc, 5);
  EXPECT_EQ(members[0].kind, MemberKind::Method);
  EXPECT_EQ(members[1].name, "Hide");
  EXPECT_EQ(members[1].dispid, 202);
  EXPECT_EQ(members[1].argc, 0);
}

TEST(PopupObjectTest, ShowLoadsHidesThenShowsOnTheWorkArea) {
  auto host = std::make_shared<FakePopup>();
  PopupObject popup(host);
  // On an area 1024 wide, the requested width 5000 comes out as 1024 - 30 = 994, and the left edge
  // moves from 100 to 1024 - 994 = 30.
  ASSERT_TRUE(popup.Show("quillet://eBook/note.html", 100, 40, 5000, 200));
  ASSERT_TRUE(popup.Hide());
  EXPECT_EQ(host->calls,
            (std::vector<std::string>{"navigate quillet://eBook/note.html", "hide", "show 30,40 994x200", "hide"}));
}

TEST(PopupObjectTest, OnlyTheWorkAreasSizeCounts) {
  auto host = std::make_shared<FakePopup>();
  host->work_area = viewer::Rect{200, 100, 1024, 738};
  PopupObject popup(host);
  // The expected left is 1024 - 300 = 724. If the area's own left of 200 counted, its right edge
  // would be 1224 and a popup from 900 to 1200 would fit unmoved.
  ASSERT_TRUE(popup.Show("x", 900, 10, 300, 100));
  EXPECT_EQ(host->calls.back(), "show 724,10 300x100");
}

TEST(PopupObjectTest, AfterTheWindowHasGoneMembersFail) {
  auto host = std::make_shared<FakePopup>();
  PopupObject popup(host);
  // This drops the test's reference, so the popup object must not keep the host alive itself.
  host.reset();
  EXPECT_FALSE(popup.Show("x", 0, 0, 1, 1));
  EXPECT_FALSE(popup.Hide());
}

}  // namespace
}  // namespace quillet::objects
