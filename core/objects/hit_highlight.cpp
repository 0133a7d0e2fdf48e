// Colours and the script call of hit highlighting.
#include "core/objects/hit_highlight.h"

#include "core/scripting/script_text.h"

namespace quillet::objects {

std::string HitStyle(std::string_view font_colour, std::string_view background_colour) {
  return "color: #" + std::string(font_colour) + "; background-color: #" + std::string(background_colour) +
         "; font-weight: bolder;";
}

bool PageGetsHighlights(const search::HighlightState& state, bool search_pane_shown) {
  return search_pane_shown && state.hits && !state.words.empty();
}

std::vector<HitMark> HitMarks(const search::HighlightState& state, const config::SearchConfig& colours) {
  std::vector<HitMark> marks;
  for (size_t k = 0; k < state.words.size(); ++k) {
    std::string style = colours.auto_highlight_color
                            ? HitStyle("000000", kAutoHighlightColours[k % 6])
                            : HitStyle(colours.fixed_highlight_font_color, colours.fixed_highlight_bg_color);
    marks.push_back(HitMark{state.words[k], std::move(style)});
  }
  return marks;
}

std::string HighlightCall(std::string_view function_text, const std::vector<HitMark>& marks, bool whole_words) {
  std::string call = "(";
  call += function_text;
  call += ")([";
  for (size_t i = 0; i < marks.size(); ++i) {
    if (i) call += ',';
    call += "{word:" + scripting::ScriptStringLiteral(marks[i].word) +
            ",style:" + scripting::ScriptStringLiteral(marks[i].style) + "}";
  }
  call += whole_words ? "],true)" : "],false)";
  return call;
}

}  // namespace quillet::objects
