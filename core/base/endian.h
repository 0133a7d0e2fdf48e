// Little-endian loads and stores over byte spans, and a bounds-checked reading cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillet {

// Memory for buffers: large ones are mapped with their pages present at once (populated_memory.cpp).
void* AllocateBuffer(size_t size, size_t alignment);
void FreeBuffer(void* p, size_t size, size_t alignment) noexcept;

// Leaves new elements uninitialised where std::allocator would zero them: growing a buffer that a
// read or an inflate is about to fill then costs no pass over memory that is overwritten anyway
// (and touches no page the data does not reach). Bytes that must be zero are given a value.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBuffer(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { FreeBuffer(p, n * sizeof(T), alignof(T)); }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using Bytes = std::vector<std::byte, DefaultInitAllocator<std::byte>>;
// A vector of numbers whose new elements are left uninitialised, for tables filled right after.
template <class T>
using RawVector = std::vector<T, DefaultInitAllocator<T>>;
using ByteView = std::span<const std::byte>;

inline ByteView as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}
inline std::string_view as_text(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

template <class T>
T load_le(const std::byte* p) {
  static_assert(std::is_integral_v<T>);
  std::make_unsigned_t<T> v = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    v |= static_cast<std::make_unsigned_t<T>>(std::to_integer<uint8_t>(p[i])) << (8 * i);
  return static_cast<T>(v);
}

template <class T>
void store_le(std::byte* p, T value) {
  static_assert(std::is_integral_v<T>);
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}

template <class T>
void append_le(Bytes& out, T value) {
  size_t at = out.size();
  out.resize(at + sizeof(T));
  store_le<T>(out.data() + at, value);
}

inline void append_bytes(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Reads fixed-size fields from a span. A read past the end sets a sticky failure and yields zeros;
// check ok() once after a run of reads.
class ByteCursor {
 public:
  explicit ByteCursor(ByteView data, size_t position = 0)
      : m_data(data), m_pos(position), m_ok(position <= data.size()) {}

  template <class T>
  T read() {
    if (!m_ok || m_data.size() - m_pos < sizeof(T)) {
      m_ok = false;
      return T{};
    }
    T v = load_le<T>(m_data.data() + m_pos);
    m_pos += sizeof(T);
    return v;
  }
  ByteView take(size_t count) {
    if (!m_ok || m_data.size() - m_pos < count) {
      m_ok = false;
      return {};
    }
    ByteView v = m_data.subspan(m_pos, count);
    m_pos += count;
    return v;
  }
  bool ok() const { return m_ok; }
  size_t position() const { return m_pos; }
  size_t remaining() const { return m_ok ? m_data.size() - m_pos : 0; }

 private:
  ByteView m_data;
  size_t m_pos;
  bool m_ok;
};

}  // namespace quillet
