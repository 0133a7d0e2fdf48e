// Cutting a text into the messages the speech service is given.
#include "gtk/speech/speech_pieces.h"

#include <algorithm>

namespace quillet::speech {
namespace {

bool blank(std::string_view piece) {
  return std::all_of(piece.begin(), piece.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Length of the first piece of `text`, at most `limit` (> 0) bytes, by the rules above.
size_t piece_length(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  std::string_view head = text.substr(0, limit);
  size_t at = head.find_last_of('\n');
  if (at != std::string_view::npos) return at + 1;
  for (size_t i = limit - 1; i > 0; --i) {
    if (head[i] == ' ' && (head[i - 1] == '.' || head[i - 1] == '!' || head[i - 1] == '?')) return i + 1;
  }
  at = head.find_last_of(' ');
  if (at != std::string_view::npos) return at + 1;
  // Back from the cut to the first byte of a character (continuation bytes are 10xxxxxx).
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut > 0 ? cut : limit;
}

}  // namespace

std::vector<std::string> SpeechPieces(std::string_view text, size_t first_limit, size_t limit) {
  std::vector<std::string> pieces;
  size_t max = std::max<size_t>(first_limit, 1);
  while (!text.empty()) {
    size_t length = piece_length(text, max);
    if (!blank(text.substr(0, length))) {
      pieces.emplace_back(text.substr(0, length));
      max = std::max<size_t>(limit, 1);
    }
    text.remove_prefix(length);
  }
  return pieces;
}

std::string SpeakData(std::string_view text) {
  std::string data;
  data.reserve(text.size() + 8);
  if (!text.empty() && text.front() == '.') data += '.';
  for (size_t i = 0; i < text.size(); ++i) {
    data += text[i];
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r' && i + 1 < text.size() && text[i + 1] == '.') data += '.';
  }
  return data;
}

}  // namespace quillet::speech
