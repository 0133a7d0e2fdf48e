// For tests only, never linked into a program: the script bridge extension built to answer the
// garbage-collection message, and the call that sends it.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace quillet::bridge::for_tests {

// The bytes of the extension built for tests, for BridgeOptions::extension.
std::string_view TestingExtension();

// Asks the view's web process to run a full garbage collection now; collected roots are then
// reported back as released. Only a bridge made with TestingExtension() answers.
void CollectGarbage(WebKitWebView* view);

}  // namespace quillet::bridge::for_tests
