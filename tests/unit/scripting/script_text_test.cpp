/*
 * Feeds ScriptStringLiteral quotes, backslashes, control characters and UTF-8 text, and compares
 * the whole double-quoted literal it returns.
 */
#include "core/scripting/script_text.h"

#include <gtest/gtest.h>

namespace quillet::scripting {
namespace {

TEST(ScriptTextTest, LiteralsCannotBeBrokenOutOf) {
  // U+2028 comes out as an escape, while other UTF-8 text such as é passes through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"Help/intro.html", "\"Help/intro.html\""},
      {"a\"); alert(1); (\"", "\"a\\\"); alert(1); (\\\"\""},
      {"back\\slash 'q'", "\"back\\\\slash \\'q\\'\""},
      {"line\nbreak\r\x01", "\"line\\nbreak\\r\\x01\""},
      {"sep\xE2\x80\xA8here", "\"sep\\u2028here\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"", "\"\""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ScriptStringLiteral(in), want) << in;
}

}  // namespace
}  // namespace quillet::scripting
