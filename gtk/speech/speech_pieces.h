// Cutting a text into the messages the speech service is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::speech {

// The service takes a message in time that grows with its length (several milliseconds a
// kilobyte) and starts reading it only then, so a long text is handed over in pieces: a short
// first piece that starts the reading at once, then pieces of at most `limit` bytes. A piece ends
// after the last line break that fits, else after the last sentence end (". ", "! ", "? "), else
// after the last space, else at the last whole UTF-8 character. Pieces of nothing but white space
// are left out; the others, joined, give the text back.
std::vector<std::string> SpeechPieces(std::string_view text, size_t first_limit, size_t limit);

// A text as the data of the service's SPEAK command, whose end is a line holding a lone ".": a
// line that starts with "." gets another one.
std::string SpeakData(std::string_view text);

}  // namespace quillet::speech
