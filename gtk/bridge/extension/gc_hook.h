// Test builds only: a page message that makes the web process collect its garbage at once, so
// that tests can see collected wrappers released.
#pragma once

#include <webkit2/webkit-web-extension.h>

namespace quillet::bridge::extension {

// Answers wire::kGcMessage on every page of the process with a full, synchronous collection.
void AnswerGcRequests(WebKitWebExtension* extension);

}  // namespace quillet::bridge::extension
