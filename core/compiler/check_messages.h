// The texts that tell an author why a project cannot be compiled, one per CheckErrors code. They
// exist once: quilletc prints them and the compiler's pages ask for them through the project object.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet::compiler {

struct CheckText {
  int32_t code;
  // The text; "%s" stands for the check's error notes in the codes that carry them.
  std::string_view text;
};

// Every code CheckErrors can give, with its text.
std::span<const CheckText> CheckTexts();

// The text for a code with the notes put in; an unknown code gives "An unexpected error
// occurred.". Code 0 gives "No errors.".
std::string CompileErrorText(int32_t code, std::string_view error_notes);

}  // namespace quillet::compiler
