/*
 * Pins the script-visible member tables of the viewer's objects, so that a renamed member, a
 * changed dispid or a different argument count shows up as a failure. One test holds the expected
 * names, ids and counts as literals and walks each real table against them. The lookup goes from
 * real to expected, and a closing comparison of sizes is there for expected members that the real
 * table lacks. The tables come from static functions, so no object is created and no member is
 * called.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/objects/common_object.h"
#include "core/objects/control_bar_object.h"
#include "core/objects/dialogs_object.h"
#include "core/objects/registry_object.h"
#include "core/objects/search_object.h"
#include "core/objects/viewer_external.h"

namespace quillet::objects {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// and a plain char above 127 can be negative.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Expected {
  int32_t dispid;
  uint8_t argc;
};

// members is a view, so the storage behind each MemberTable() must outlive the loop that reads it.
// expected is keyed by exact spelling, while the uniqueness check ignores case.
struct Table {
  const char* name;
  std::span<const MemberInfo> members;
  std::map<std::string, Expected> expected;
};

TEST(MemberTableTest, EveryTableHasUniqueNamesAndIdsAndTheExpectedMembers) {
  // clang-format off
  const Table tables[] = {
      {"QuilletExternal",
       ViewerExternal::MemberTable(),
       {{"Registry", {202, 0}}, {"Dialogs", {203, 0}}, {"ProcessMessages", {205, 0}}, {"Common", {206, 0}},
        {"ControlBar", {201, 0}}, {"Search", {207, 0}}, {"Popup", {208, 0}}, {"ExecuteFile", {209, 1}},
        {"TempExtract", {210, 1}}, {"Initialize", {211, 0}}}},
      {"Registry (viewer)",
       RegistryObject::ViewerMemberTable(),
       {{"RegReadString", {201, 3}}, {"RegWriteString", {202, 4}}, {"RegReadInt", {203, 3}},
        {"RegWriteInt", {204, 4}}, {"RegReadBool", {205, 3}}, {"RegWriteBool", {206, 4}},
        {"RegValueExists", {207, 3}}, {"HasFullAccess", {208, 2}}, {"ValuesCount", {209, 2}},
        {"RegDeleteValue", {210, 3}}, {"RegCreateKey", {211, 2}}, {"RegDeleteKey", {212, 3}},
        {"RegKeyExists", {214, 2}}, {"RegWriteExpandString", {215, 4}}, {"ValuesNames", {216, 3}},
        {"GetEBookKey", {213, 0}}, {"EBookWriteString", {217, 2}}, {"EBookReadString", {218, 1}},
        {"EBookReadInt", {219, 1}}, {"EBookWriteInt", {220, 2}}, {"EBookValueExists", {221, 1}}}},
      {"Search",
       SearchObject::MemberTable(),
       {{"DoSearch", {201, 5}}, {"ResultTitle", {202, 1}}, {"ResultLocation", {203, 1}},
        {"HighlightEnabled", {219, 0}}, {"RankedSearch", {220, 5}}, {"ResultSnippet", {221, 1}}}},
      {"Common (viewer)",
       CommonObject::MemberTable(),
       {{"StartFile", {205, 0}}, {"Author", {206, 0}}, {"Copyright", {207, 0}}, {"Name", {208, 0}}}},
      {"Dialogs",
       DialogsObject::MemberTable(),
       {{"GetColor", {201, 1}}, {"GetFileToOpen", {202, 4}}, {"GetDirectory", {203, 2}},
        {"GetFileToSave", {204, 4}}}},
      {"ControlBar (viewer)",
       ControlBarObject::MemberTable(),
       {{"TextToSpeechPlay", {201, 0}}, {"HomepageExec", {202, 0}}, {"ReviewsExec", {203, 0}},
        {"ContactExec", {204, 0}}, {"QuilletExec", {214, 0}}, {"BackExec", {215, 0}}, {"ForwardExec", {216, 0}},
        {"SearchOpen", {217, 0}}, {"PrintExec", {218, 0}}, {"SearchClose", {219, 0}}, {"BackVisible", {220, 0}},
        {"ForwardVisible", {210, 0}}, {"LeftPanelVisible", {221, 0}}, {"SearchVisible", {222, 0}},
        {"PrintVisible", {223, 0}}, {"TextToSpeechVisible", {224, 0}}, {"HomepageVisible", {225, 0}},
        {"ReviewsVisible", {226, 0}}, {"ContactVisible", {227, 0}}, {"QuilletVisible", {228, 0}},
        {"LeftPanelOpen", {205, 0}}, {"LeftPanelClose", {206, 0}}, {"SAPIAvailable", {207, 0}},
        {"TextToSpeechStop", {208, 0}}, {"LeftPanelIsOpen", {209, 0}}, {"SearchIsOpen", {211, 0}},
        {"BookmarkCount", {230, 0}}, {"BookmarkTitle", {231, 1}}, {"BookmarkLocation", {232, 1}},
        {"BookmarkShownIndex", {233, 0}}, {"BookmarkAdd", {234, 0}}, {"BookmarkRemove", {235, 1}},
        {"BookmarkOpen", {236, 1}}, {"BookmarksMenu", {237, 4}}, {"SearchFocus", {238, 0}}}},
  };
  // clang-format on
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    // The kind is part of the key: one name may stand under two kinds, but not twice under the
    // same kind, even if the letter case differs.
    std::set<std::pair<std::string, MemberKind>> names;
    std::map<int32_t, std::string> ids;
    for (const MemberInfo& m : t.members) {
      EXPECT_TRUE(names.insert({lower(m.name), m.kind}).second) << "duplicate name " << m.name;
      // emplace leaves an existing entry alone and returns it, so a repeated dispid passes just
      // when it belongs to the same name.
      auto [it, fresh] = ids.emplace(m.dispid, lower(m.name));
      EXPECT_TRUE(fresh || it->second == lower(m.name)) << "dispid " << m.dispid << " used by two names";
      EXPECT_NE(m.thunk, nullptr);
      auto want = t.expected.find(std::string(m.name));
      // This has to stop the test, because the checks below dereference want, which is the end
      // iterator for an unknown member.
      ASSERT_NE(want, t.expected.end()) << "unexpected member " << m.name;
      EXPECT_EQ(m.dispid, want->second.dispid) << m.name;
      EXPECT_EQ(m.argc, want->second.argc) << m.name;
    }
    // Names are counted per kind, so a name listed under two kinds would count twice against its
    // single expected entry.
    EXPECT_EQ(names.size(), t.expected.size());
  }
  // The general table is the viewer table without the six book members.
  auto general = RegistryObject::GeneralMemberTable();
  // The viewer table above expects 21 members, and 21 - 6 = 15. The size alone would not tell
  // which six were dropped, so the loop looks at the names too.
  ASSERT_EQ(general.size(), 15u);
  for (const MemberInfo& m : general) EXPECT_EQ(lower(m.name).find("ebook"), std::string::npos) << m.name;
}

}  // namespace
}  // namespace quillet::objects
