// The marks a completed main page receives for the last search: one per query word, with its
// colours, and the script call that makes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/book_config.h"
#include "core/search/do_search.h"

namespace quillet::objects {

struct HitMark {
  std::string word;
  std::string style;  // the mark's style attribute
};

// The background colours of automatic highlighting, by word position modulo 6; their text is black.
inline constexpr const char* kAutoHighlightColours[6] = {"00FF00", "CC3333", "FFFF00", "00FFFF", "0000FF", "FF00FF"};

// "color: #FONT; background-color: #BG; font-weight: bolder;"
std::string HitStyle(std::string_view font_colour, std::string_view background_colour);

// A page is marked when the last query asked for highlighting and the search pane is the left
// pane shown.
bool PageGetsHighlights(const search::HighlightState& state, bool search_pane_shown);

// One mark per query word, in query order, coloured as the book says.
std::vector<HitMark> HitMarks(const search::HighlightState& state, const config::SearchConfig& colours);

// `function_text` (a script expression giving function (marks, wholeWords)) applied to the marks.
std::string HighlightCall(std::string_view function_text, const std::vector<HitMark>& marks, bool whole_words);

}  // namespace quillet::objects
