/*
 * Writes values through a Writer and reads them back through a Reader, then hands the Reader
 * bodies that are cut short or carry a false length or tag. body_of drops the four bytes in front
 * of the body, so the Reader starts at the first written field. The reads must follow the order of
 * the writes.
 */
#include "gtk/bridge/wire.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet::bridge::wire {
namespace {

std::string body_of(Writer& w) { return w.frame().substr(4); }

TEST(WireTest, ValuesRoundTripAndTheFrameCarriesItsLength) {
  Value text;
  text.tag = Tag::Text;
  // The explicit size keeps the NUL; without it the string would end after the a.
  text.text = std::string("a\0b\xC3\xA9", 5);
  Value number;
  number.tag = Tag::Double;
  number.d = -0.1;
  Value object;
  object.tag = Tag::Object;
  object.handle = 0xFFFFFFFF;
  object.class_id = 7;
  Value integer;
  integer.tag = Tag::Int;
  integer.i = std::numeric_limits<int32_t>::min();
  Writer w;
  w.u8(4).u64(0x0102030405060708ull).value(text).value(number).value(object).value(integer).value(Value{});
  const std::string& frame = w.frame();
  ASSERT_EQ(frame.size() - 4, static_cast<uint8_t>(frame[0]) | (static_cast<uint8_t>(frame[1]) << 8));

  std::string body = body_of(w);
  Reader r(body);
  EXPECT_EQ(r.u8(), 4);
  EXPECT_EQ(r.u64(), 0x0102030405060708ull);
  EXPECT_EQ(r.value().text, text.text);
  EXPECT_EQ(r.value().d, -0.1);
  Value o = r.value();
  EXPECT_EQ(o.handle, 0xFFFFFFFFu);
  EXPECT_EQ(o.class_id, 7u);
  EXPECT_EQ(r.value().i, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(r.value().tag, Tag::Empty);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.at_end());
}

TEST(WireTest, MalformedBodiesFailWithoutReadingPastTheEnd) {
  Value text;
  text.tag = Tag::Text;
  text.text = "hello";
  Writer w;
  w.value(text);
  std::string body = body_of(w);
  // Tries each proper prefix, from the empty body to one byte short.
  for (size_t cut = 0; cut < body.size(); ++cut) {
    Reader r(std::string_view(body).substr(0, cut));
    r.value();
    EXPECT_FALSE(r.ok()) << "cut at " << cut;
  }
  // The length FF FF FF 7F is 0x7FFFFFFF in little-endian order, and no text byte follows it.
  std::string huge_length("\x04\xFF\xFF\xFF\x7F", 5);  // a text claiming 2 GB
  Reader lying(huge_length);
  EXPECT_EQ(lying.value().text, "");
  EXPECT_FALSE(lying.ok());
  const std::string unknown_tag("\x09", 1);
  Reader bad_tag(unknown_tag);
  bad_tag.value();
  EXPECT_FALSE(bad_tag.ok());
}

}  // namespace
}  // namespace quillet::bridge::wire
