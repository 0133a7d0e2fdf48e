/*
 * Exercises the script-facing registry object against a registry stored in a temporary directory.
 * Most checks call a member by name through the dispatcher, so argument conversion and error
 * mapping run along with the member itself. Direct calls on the shared registry prepare keys and
 * confirm what was really stored, without passing through the object under test. The cases cover a
 * book's own key, results and error texts, the limits that a key scope sets, and the cached list
 * of value names that each object holds.
 */
#include "core/objects/registry_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/registry/ebook_key.h"
#include "core/scripting/dispatcher.h"
#include "tests/support/temp_dir.h"

using quillet::testing::TempDir;

namespace quillet::objects {

using namespace registry;
namespace {

using scripting::ScriptValue;

// The order of the fields matters: m_reg builds its two paths from m_dir, so the directory must be
// constructed first and destroyed last.
class RegistryObjectTest : public ::testing::Test {
 protected:
  // Calls a member by name as a page does, so conversion and error mapping are covered too.
  Result<ScriptValue> call(RegistryObject& obj, std::string_view name, std::vector<ScriptValue> args) {
    const scripting::MemberInfo* m = scripting::FindMember(obj, name, scripting::MemberKind::Method);
    if (!m) return make_error(ErrorCode::NotFound, "no member " + std::string(name));
    return scripting::CallMember(obj, *m, args);
  }
  TempDir m_dir;
  SharedRegistry m_reg{{m_dir.slash() + "user", m_dir.slash() + "system"}};
  std::string m_key = MakeEBookKey("000000001", "  My Book Title");
};

TEST_F(RegistryObjectTest, BookMembersWorkOnTheBookKeyOnlyOnceItExists) {
  RegistryObject obj(m_reg, m_key);
  // The key is made from "000000001" and "  My Book Title": the number loses its leading zeros,
  // and the title loses its leading spaces and is shortened.
  EXPECT_EQ(*call(obj, "GetEBookKey", {}), ScriptValue("SOFTWARE\\eBook Quillet Books\\1-My Book"));
  // Checks just that the call raises no script error. The next line shows that nothing was stored,
  // because the book's key does not exist yet.
  ASSERT_TRUE(call(obj, "EBookWriteInt", {ScriptValue("Size"), ScriptValue(int32_t{9})}));
  EXPECT_EQ(*call(obj, "EBookValueExists", {ScriptValue("Size")}), ScriptValue(false)) << "the key is never created";

  ASSERT_TRUE(EnsureEBookKey(m_reg, m_key));
  // The text "12" is converted to an integer on the way in; the type check below confirms that a
  // DWord is stored rather than a string.
  ASSERT_TRUE(call(obj, "EBookWriteInt", {ScriptValue("Size"), ScriptValue("12")}));
  EXPECT_EQ(*call(obj, "EBookReadInt", {ScriptValue("Size")}), ScriptValue(int32_t{12}));
  EXPECT_EQ(m_reg.ReadRegValue(RootKey::CurrentUser, m_key, "Size")->type, ValueType::DWord);
  ASSERT_TRUE(call(obj, "EBookWriteString", {ScriptValue("Name"), ScriptValue("Ann")}));
  // Written as "Name" and read as "name": value names match in any case.
  EXPECT_EQ(*call(obj, "EBookReadString", {ScriptValue("name")}), ScriptValue("Ann"));
  // The general members reach the same value through the full key, and the root name is accepted
  // in lower case.
  EXPECT_EQ(*call(obj, "RegReadString", {ScriptValue("hkcu"), ScriptValue(m_key), ScriptValue("Name")}),
            ScriptValue("Ann"));

  // Without a book key, the book members report an error instead of an empty result.
  RegistryObject compiler_variant(m_reg, std::nullopt);
  EXPECT_FALSE(call(compiler_variant, "EBookReadString", {ScriptValue("Name")}));
}

TEST_F(RegistryObjectTest, ScriptMembersMapResultsAndErrors) {
  RegistryObject obj(m_reg, m_key);
  const ScriptValue cu("HKCU"), key("Software\\Page");
  EXPECT_EQ(*call(obj, "RegCreateKey", {cu, key}), ScriptValue(true));
  ASSERT_TRUE(call(obj, "RegWriteInt", {cu, key, ScriptValue("n"), ScriptValue(int32_t{3})}));
  ASSERT_TRUE(call(obj, "RegWriteBool", {cu, key, ScriptValue("b"), ScriptValue(true)}));
  ASSERT_TRUE(call(obj, "RegWriteExpandString", {cu, key, ScriptValue("e"), ScriptValue("%HOME%")}));
  // An expandable string comes back as it was written, with %HOME% left in place.
  EXPECT_EQ(*call(obj, "RegReadString", {cu, key, ScriptValue("e")}), ScriptValue("%HOME%"));
  EXPECT_EQ(*call(obj, "RegReadBool", {cu, key, ScriptValue("b")}), ScriptValue(true));
  // The three values are n, b and e.
  EXPECT_EQ(*call(obj, "ValuesCount", {cu, key}), ScriptValue(int32_t{3}));
  EXPECT_EQ(*call(obj, "HasFullAccess", {cu, key}), ScriptValue(true));

  auto err = call(obj, "RegReadString", {cu, key, ScriptValue("n")});
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error().message, "Invalid data type for 'n'");
  // The long root name is not recognised. Creating a key then fails with an error, while asking
  // whether the key exists just answers false.
  auto bad_root = call(obj, "RegCreateKey", {ScriptValue("HKEY_CURRENT_USER"), key});
  ASSERT_FALSE(bad_root);
  EXPECT_EQ(bad_root.error().message, "Failed to create key Software\\Page");
  EXPECT_EQ(*call(obj, "RegKeyExists", {ScriptValue("HKEY_CURRENT_USER"), key}), ScriptValue(false));

  EXPECT_EQ(*call(obj, "RegDeleteValue", {cu, key, ScriptValue("b")}), ScriptValue(true));
  // The key still holds n and e at this point, so remaining values do not stop the delete even
  // with false as the last argument.
  EXPECT_EQ(*call(obj, "RegDeleteKey", {cu, key, ScriptValue(false)}), ScriptValue(true));
  EXPECT_EQ(*call(obj, "RegKeyExists", {cu, key}), ScriptValue(false));
}

TEST_F(RegistryObjectTest, ABooksPagesCannotReachAnotherBooksKeyNorDeleteTheBooksArea) {
  const std::string other = MakeEBookKey("2", "Other Book");
  for (const std::string& key : {m_key, other}) {
    ASSERT_TRUE(EnsureEBookKey(m_reg, key));
    ASSERT_TRUE(*m_reg.WriteRegString(RootKey::CurrentUser, key, "Secret", "kept"));
  }
  // The scope is a separate argument; the objects built without one in this test and the others
  // get the default.
  RegistryObject book(m_reg, m_key, KeyScope::ForBook(m_key));
  const ScriptValue cu("HKCU"), theirs(other), name("Secret");
  // The spellings vary on purpose: different letter case and a trailing backslash must still be
  // recognised as the other book's key, a new subkey below it is refused too, and so is deleting a
  // parent such as SOFTWARE, which would take the books' keys with it.
  const std::vector<std::pair<const char*, std::vector<ScriptValue>>> refused = {
      {"RegReadString", {cu, theirs, name}},
      {"RegValueExists", {cu, ScriptValue("software\\EBOOK QUILLET BOOKS\\2-Other Book\\"), name}},
      {"RegWriteString", {cu, theirs, name, ScriptValue("overwritten")}},
      {"RegDeleteValue", {cu, theirs, name}},
      {"RegCreateKey", {cu, ScriptValue(other + "\\Planted")}},
      {"RegDeleteKey", {cu, theirs, ScriptValue(true)}},
      {"RegDeleteKey", {cu, ScriptValue("SOFTWARE"), ScriptValue(true)}},
      {"RegDeleteKey", {cu, ScriptValue("Software\\eBook Quillet Books\\"), ScriptValue(true)}},
  };
  for (const auto& [member, args] : refused) {
    auto r = call(book, member, args);
    ASSERT_FALSE(r) << member;
    EXPECT_TRUE(r.error().message.starts_with("Access denied: ")) << r.error().message;
  }
  // Read straight from the registry, past the scope, to show that the refused calls changed
  // nothing before they failed.
  EXPECT_EQ(*m_reg.ReadRegString(RootKey::CurrentUser, other, "Secret"), "kept");
  EXPECT_EQ(*m_reg.ReadRegString(RootKey::CurrentUser, m_key, "Secret"), "kept");
  EXPECT_FALSE(m_reg.RegKeyPresent(RootKey::CurrentUser, other + "\\Planted"));

  // Its own key and the keys outside the books' area stay reachable.
  EXPECT_EQ(*call(book, "RegReadString", {cu, ScriptValue(m_key), name}), ScriptValue("kept"));
  EXPECT_EQ(*call(book, "RegCreateKey", {cu, ScriptValue("Software\\Shared")}), ScriptValue(true));
  EXPECT_EQ(*call(book, "RegDeleteKey", {cu, ScriptValue("Software\\Shared"), ScriptValue(true)}), ScriptValue(true));

  // A program without a book reads any book's key, but deletes the books' area no more than a book.
  RegistryObject compiler_variant(m_reg, std::nullopt);
  EXPECT_EQ(*call(compiler_variant, "RegReadString", {cu, theirs, name}), ScriptValue("kept"));
  EXPECT_FALSE(call(compiler_variant, "RegDeleteKey", {cu, ScriptValue("SOFTWARE"), ScriptValue(true)}));
  EXPECT_TRUE(m_reg.RegKeyPresent(RootKey::CurrentUser, other));
}

// Index -1 reads the value names afresh and returns their count; an index from 0 up answers from
// the list stored by that refresh, with empty text past its end. After "three" is added the stored
// list still has two names, so index 1 gives "two" and index 2 gives nothing.
TEST_F(RegistryObjectTest, ValuesNamesReadsItsOwnListUntilRefreshed) {
  RegistryObject obj(m_reg, m_key), other(m_reg, m_key);
  const ScriptValue cu("HKCU"), key("Software\\List");
  ASSERT_TRUE(*m_reg.EnsureRegKey(RootKey::CurrentUser, "Software\\List"));
  for (const char* n : {"one", "two"}) ASSERT_TRUE(*m_reg.WriteRegString(RootKey::CurrentUser, "Software\\List", n, n));

  EXPECT_EQ(*call(obj, "ValuesNames", {cu, key, ScriptValue(int32_t{0})}), ScriptValue("")) << "before any refresh";
  EXPECT_EQ(*call(obj, "ValuesNames", {cu, key, ScriptValue(int32_t{-1})}), ScriptValue(int32_t{2}));
  ASSERT_TRUE(*m_reg.WriteRegString(RootKey::CurrentUser, "Software\\List", "three", "3"));
  EXPECT_EQ(*call(obj, "ValuesNames", {cu, key, ScriptValue(int32_t{1})}), ScriptValue("two"));
  EXPECT_EQ(*call(obj, "ValuesNames", {cu, key, ScriptValue(int32_t{2})}), ScriptValue("")) << "not refreshed";
  EXPECT_EQ(*call(other, "ValuesNames", {cu, key, ScriptValue(int32_t{0})}), ScriptValue("")) << "lists are per object";
}

}  // namespace
}  // namespace quillet::objects
