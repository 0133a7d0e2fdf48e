// The marks a completed main page receives for the last search: one per query term, with its
// colours and the pattern that finds it in the page's text, and the script call that makes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/book_config.h"
#include "core/search/do_search.h"

namespace quillet::objects {

struct HitMark {
  std::string word;     // the term: a folded word, or a phrase's folded words joined by blanks
  std::string style;    // the mark's style attribute
  std::string pattern;  // regular expression source (flags "gu") finding the term in page text
  // For a phrase: its words' patterns, marked where the phrase is found nowhere in one piece.
  std::vector<std::string> fallback;
};

// The background colours of automatic highlighting, by word position modulo 6; their text is black.
inline constexpr const char* kAutoHighlightColours[6] = {"00FF00", "CC3333", "FFFF00", "00FFFF", "0000FF", "FF00FF"};

// "color: #FONT; background-color: #BG; font-weight: bolder;"
std::string HitStyle(std::string_view font_colour, std::string_view background_colour);

// A page is marked when the last query asked for highlighting and the search pane is the left
// pane shown.
bool PageGetsHighlights(const search::HighlightState& state, bool search_pane_shown);

// A regular expression source that finds a folded word in page text without regard to case and
// diacritics, as the search compares: every letter stands for each character that folds to it,
// followed by any combining marks; with whole words only as a word of its own, except words in
// Han, Hiragana or Katakana. A phrase's words stand with anything but letters and digits between.
std::string HitPattern(const search::QueryTerm& term, bool whole_words);

// One mark per query term, in query order, coloured as the book says by the position of the
// term's first word among the query's words.
std::vector<HitMark> HitMarks(const search::HighlightState& state, const config::SearchConfig& colours);

// What the highlighter does in the page: old marks always go; then the new ones are made (mark),
// and the page scrolls to the first hit (scroll), with or without marks.
struct HighlightRequest {
  bool mark = true;
  bool scroll = false;
};

// `function_text` (a script expression giving function (marks, request)) applied to the marks.
std::string HighlightCall(std::string_view function_text, const std::vector<HitMark>& marks,
                          const HighlightRequest& request);

}  // namespace quillet::objects
