// The documents of the web process: which ones are in the book, window.external on each, and the
// release of a document's objects when its frame loads another or goes.
#pragma once

#include <jsc/jsc.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace quillet::bridge::extension {

struct ExtensionState;

// Per frame: its current document's script context and the generation of that document.
struct FrameState {
  uint64_t page_id = 0;
  JSCContext* context = nullptr;      // strong reference
  JSCValue* origin_getter = nullptr;  // strong; the window's own, taken before the document's scripts ran
  JSCValue* text_of = nullptr;        // strong; the argument text helper in this document, once a call needed it
  JSCClass* js_class = nullptr;       // owned by the context; registered with the document's first object
  uint64_t generation = 0;
  int in_book = -1;     // whether the document may have a root; -1 until first asked
  std::string address;  // the document's address when first asked
};
using Frames = std::unordered_map<uint64_t, FrameState>;

// Gives every document of the process the window.external accessor as its window is set up.
void WatchDocuments(ExtensionState& state);

}  // namespace quillet::bridge::extension
