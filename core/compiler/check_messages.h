// The texts that tell an author why a project cannot be compiled, one per CheckErrors code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::compiler {

// The text for a CheckErrors code; codes 1501 and 4001 include the check's error notes. An
// unknown code gives "An unexpected error occurred.". Code 0 gives "No errors.".
std::string CompileErrorText(int32_t code, std::string_view error_notes);

}  // namespace quillet::compiler
