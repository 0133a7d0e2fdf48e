// The bridge's message format between the web-process extension and the UI process. Header-only
// and free of other project code, because the extension is a separate shared object.
//
// Every message is a frame: a 32-bit little-endian body length, then the body. The extension
// sends requests and, except for Release, reads exactly one reply before it sends anything else.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::bridge::wire {

inline constexpr uint32_t kMaxFrame = 64u << 20;
// Bytes of the length that starts every frame.
inline constexpr size_t kFrameHeadSize = 4;

// The body length a frame's first kFrameHeadSize bytes announce.
inline uint32_t FrameLength(const char* head) {
  const auto* b = reinterpret_cast<const unsigned char*>(head);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The name of the page message that asks a web process for a full garbage collection. Only the
// extension built for tests answers it; the shipped one never collects on request.
inline constexpr const char* kGcMessage = "quillet-bridge-gc";

enum class Op : uint8_t {
  Hello = 1,    // text token, u32 pid                     -> Reply
  NewRoot = 2,  // u64 page, text frame url                -> Reply with one value
  ClassInfo =
      3,       // u32 class id                            -> Reply: u32 n, n x (text name, i32 dispid, u8 kind, u8 argc)
  Invoke = 4,  // u64 page, u32 handle, i32 dispid, u8 kind, u32 n, n values -> Reply with one value
  Release = 5,  // u64 page, u32 handle, u32 count         (no reply)
};

// A reply starts with u8 1 (success, then its content) or 0 (failure, then a text message).
enum class Tag : uint8_t { Empty = 0, Bool = 1, Int = 2, Double = 3, Text = 4, Object = 5 };

struct Value {
  Tag tag = Tag::Empty;
  bool b = false;
  int32_t i = 0;
  double d = 0;
  std::string text;
  uint32_t handle = 0;
  uint32_t class_id = 0;
};

class Writer {
 public:
  Writer() { m_buf.resize(kFrameHeadSize); }
  Writer& u8(uint8_t v) {
    m_buf.push_back(static_cast<char>(v));
    return *this;
  }
  Writer& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_buf.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Writer& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Writer& u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    return u32(static_cast<uint32_t>(v >> 32));
  }
  Writer& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return u64(bits);
  }
  Writer& text(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    m_buf.append(s.data(), s.size());
    return *this;
  }
  Writer& value(const Value& v) {
    u8(static_cast<uint8_t>(v.tag));
    switch (v.tag) {
      case Tag::Empty: break;
      case Tag::Bool: u8(v.b ? 1 : 0); break;
      case Tag::Int: i32(v.i); break;
      case Tag::Double: f64(v.d); break;
      case Tag::Text: text(v.text); break;
      case Tag::Object:
        u32(v.handle);
        u32(v.class_id);
        break;
    }
    return *this;
  }
  // The finished frame, length prefix filled in.
  const std::string& frame() {
    uint32_t n = static_cast<uint32_t>(m_buf.size() - kFrameHeadSize);
    for (size_t i = 0; i < kFrameHeadSize; ++i) m_buf[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return m_buf;
  }

 private:
  std::string m_buf;
};

// Reads a frame body; a read past the end sets a sticky failure and yields zeros.
class Reader {
 public:
  // Reads a body it does not own: the bytes must outlive the reader.
  explicit Reader(std::string_view body) : m_body(body) {}
  explicit Reader(std::string&&) = delete;
  bool ok() const { return m_ok; }
  bool at_end() const { return m_pos == m_body.size(); }
  size_t remaining() const { return m_ok ? m_body.size() - m_pos : 0; }
  uint8_t u8() { return need(1) ? static_cast<uint8_t>(m_body[m_pos++]) : 0; }
  uint32_t u32() {
    if (!need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(m_body[m_pos++])) << (8 * i);
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64() {
    uint64_t lo = u32();
    uint64_t hi = u32();
    return lo | (hi << 32);
  }
  double f64() {
    uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::string text() {
    uint32_t n = u32();
    if (!need(n)) return {};
    std::string s(m_body.substr(m_pos, n));
    m_pos += n;
    return s;
  }
  Value value() {
    Value v;
    v.tag = static_cast<Tag>(u8());
    switch (v.tag) {
      case Tag::Empty: break;
      case Tag::Bool: v.b = u8() != 0; break;
      case Tag::Int: v.i = i32(); break;
      case Tag::Double: v.d = f64(); break;
      case Tag::Text: v.text = text(); break;
      case Tag::Object:
        v.handle = u32();
        v.class_id = u32();
        break;
      default: m_ok = false; break;
    }
    return v;
  }

 private:
  bool need(size_t n) {
    if (!m_ok || m_body.size() - m_pos < n) {
      m_ok = false;
      return false;
    }
    return true;
  }
  std::string_view m_body;
  size_t m_pos = 0;
  bool m_ok = true;
};

// A failure reply: the script gets `message` as its error.
inline Writer FailureReply(std::string_view message) {
  Writer w;
  w.u8(0).text(message);
  return w;
}

}  // namespace quillet::bridge::wire
