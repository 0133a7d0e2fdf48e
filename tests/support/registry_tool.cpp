// registry_tool: reads and writes single values of the registry store for the end-to-end tests,
// through the same SharedRegistry the programs use, so a test plants and reads values exactly as
// the product stores them. The store is found as the programs find it ($XDG_CONFIG_HOME).
//
//   registry_tool get ROOT KEY NAME            prints "TYPE HEX" (type number, data in hex);
//                                              exit 1 when the key or value is not there
//   registry_tool set ROOT KEY NAME TYPE HEX   stores the value in an existing key;
//                                              exit 1 when the key is not there
// ROOT is a root key name such as HKCU; TYPE is 1 (text), 2 (expandable text), 3 (binary) or
// 4 (32-bit number). Any failure of the store is printed and ends with exit 2.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/registry/reg_proc.h"

namespace {

using quillet::Bytes;
using quillet::registry::RegValue;
using quillet::registry::RootKey;
using quillet::registry::SharedRegistry;
using quillet::registry::ValueType;

constexpr int kAbsent = 1;
constexpr int kFailed = 2;

int usage() {
  std::fputs("usage: registry_tool get ROOT KEY NAME | set ROOT KEY NAME TYPE HEX\n", stderr);
  return kFailed;
}

std::string to_hex(const Bytes& data) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::byte b : data) {
    out += digits[static_cast<unsigned>(b) >> 4];
    out += digits[static_cast<unsigned>(b) & 15];
  }
  return out;
}

std::optional<Bytes> from_hex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes out;
  for (size_t at = 0; at < hex.size(); at += 2) {
    int high = nibble(hex[at]), low = nibble(hex[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<std::byte>(high * 16 + low));
  }
  return out;
}

int get(SharedRegistry& registry, RootKey root, std::string_view key, std::string_view name) {
  auto value = registry.ReadRegValue(root, key, name);
  if (!value) return kAbsent;
  std::printf("%d %s\n", static_cast<int>(value->type), to_hex(value->data).c_str());
  return 0;
}

int set(SharedRegistry& registry, RootKey root, std::string_view key, std::string_view name, std::string_view type,
        std::string_view hex) {
  auto data = from_hex(hex);
  if (type.size() != 1 || type[0] < '1' || type[0] > '4' || !data) return usage();
  auto written = registry.WriteRegValue(root, key, name, RegValue{static_cast<ValueType>(type[0] - '0'), *data});
  if (!written) {
    std::fprintf(stderr, "registry_tool: %s\n", written.error().describe().c_str());
    return kFailed;
  }
  if (!*written) {
    std::fprintf(stderr, "registry_tool: no key %.*s\n", static_cast<int>(key.size()), key.data());
    return kAbsent;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return usage();
  std::string_view command = argv[1];
  RootKey root = quillet::registry::RootKeyFromName(argv[2]);
  if (root == RootKey::None) return usage();
  SharedRegistry registry(quillet::registry::RegistryLocations::Default());
  registry.SetFailureLog(
      [](const quillet::Error& error) { std::fprintf(stderr, "registry_tool: %s\n", error.describe().c_str()); });
  if (command == "get" && argc == 5) return get(registry, root, argv[3], argv[4]);
  if (command == "set" && argc == 7) return set(registry, root, argv[3], argv[4], argv[5], argv[6]);
  return usage();
}
