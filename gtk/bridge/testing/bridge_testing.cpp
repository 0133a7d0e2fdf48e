#include "gtk/bridge/testing/bridge_testing.h"

#include <cstddef>

#include "gtk/bridge/wire.h"

// Start and end of the test extension's bytes, placed in the test program by its blob source.
extern "C" const unsigned char quillet_bridge_testing_extension_start[];
extern "C" const unsigned char quillet_bridge_testing_extension_end[];

namespace quillet::bridge::for_tests {

std::string_view TestingExtension() {
  return {reinterpret_cast<const char*>(quillet_bridge_testing_extension_start),
          static_cast<size_t>(quillet_bridge_testing_extension_end - quillet_bridge_testing_extension_start)};
}

void CollectGarbage(WebKitWebView* view) {
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(wire::kGcMessage, nullptr), nullptr, nullptr,
                                       nullptr);
}

}  // namespace quillet::bridge::for_tests
