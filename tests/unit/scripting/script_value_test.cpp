/*
 * Pins down what ToInt, ToText and ToBool make of empty, boolean, numeric and text values, and
 * that text or numbers that do not convert give an error instead of a default value.
 */
#include "core/scripting/script_value.h"

#include <gtest/gtest.h>

namespace quillet::scripting {
namespace {

struct IntCase {
  ScriptValue in;
  bool ok;
  // Compared only when ok is true; rows that fail carry 0 as a filler.
  int32_t out;
};

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. An empty ScriptValue gives 0,
// but empty text fails, and so does 3e10, which int32_t cannot hold.
TEST(ScriptValueTest, ToIntConvertsAsLateBindingDoes) {
  // clang-format off
  const IntCase cases[] = {
      {ScriptValue(), true, 0},          {ScriptValue(true), true, 1},        {ScriptValue(int32_t{-7}), true, -7},
      {ScriptValue(2.5), true, 2},       {ScriptValue(3.5), true, 4},         {ScriptValue(" 12 "), true, 12},
      {ScriptValue("12abc"), false, 0},  {ScriptValue(""), false, 0},         {ScriptValue(3e10), false, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto r = ToInt(c.in);
    ASSERT_EQ(r.has_value(), c.ok) << ToText(c.in).value();
    if (c.ok) {
      EXPECT_EQ(*r, c.out) << ToText(c.in).value();
    }
  }
}

TEST(ScriptValueTest, ToTextAndToBool) {
  EXPECT_EQ(*ToText(ScriptValue()), "");
  EXPECT_EQ(*ToText(ScriptValue(int32_t{42})), "42");
  EXPECT_EQ(*ToText(ScriptValue(0.1)), "0.1");
  EXPECT_EQ(*ToText(ScriptValue(false)), "false");
  EXPECT_TRUE(*ToBool(ScriptValue("TRUE")));
  EXPECT_FALSE(*ToBool(ScriptValue("false")));
  EXPECT_TRUE(*ToBool(ScriptValue("2")));
  EXPECT_FALSE(*ToBool(ScriptValue(int32_t{0})));
  auto bad = ToBool(ScriptValue("maybe"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "Type mismatch");
}

}  // namespace
}  // namespace quillet::scripting
