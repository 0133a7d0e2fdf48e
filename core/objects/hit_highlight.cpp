// Colours, fold-aware patterns and the script call of hit highlighting.
#include "core/objects/hit_highlight.h"

#include <cstdio>
#include <map>

#include "core/html/str_sep_str.h"
#include "core/scripting/script_text.h"
#include "core/text/case_fold.h"
#include "core/text/search_fold.h"
#include "core/text/utf8.h"

namespace quillet::objects {
namespace {

char32_t SearchFold(char32_t c) { return text::fold_case(text::fold_diacritic(text::fold_case(c))); }

// Every character whose search fold differs from itself, by what it folds to. Made once.
const std::map<char32_t, std::u32string>& FoldedFrom() {
  static const std::map<char32_t, std::u32string> table = [] {
    std::map<char32_t, std::u32string> from;
    for (char32_t c = 1; c < 0x20000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      char32_t folded = SearchFold(c);
      if (folded != c) from[folded].push_back(c);
    }
    return from;
  }();
  return table;
}

void AppendCodePoint(char32_t c, std::string& out) {
  char escaped[16];
  std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(c));
  out += escaped;
}

// One folded character as a class of everything that folds to it, then any combining marks when
// the character has folded forms (so decomposed accents match too).
void AppendLetter(char32_t c, std::string& out) {
  auto found = FoldedFrom().find(c);
  if (found == FoldedFrom().end()) {
    AppendCodePoint(c, out);
    return;
  }
  out += '[';
  AppendCodePoint(c, out);
  for (char32_t variant : found->second) AppendCodePoint(variant, out);
  out += "]\\p{Mn}*";
}

void AppendWord(std::string_view word, std::string& out) {
  for (size_t i = 0; i < word.size();) {
    text::Utf8Step step = text::decode_utf8(word, i);
    if (step.code_point == text::kInvalidUtf8) {
      AppendCodePoint(0xFFFD, out);
    } else {
      AppendLetter(step.code_point, out);
    }
    i += step.length;
  }
}

}  // namespace

std::string HitStyle(std::string_view font_colour, std::string_view background_colour) {
  return "color: #" + std::string(font_colour) + "; background-color: #" + std::string(background_colour) +
         "; font-weight: bolder;";
}

bool PageGetsHighlights(const search::HighlightState& state, bool search_pane_shown) {
  return search_pane_shown && state.hits && !state.words.empty();
}

std::string HitPattern(const search::QueryTerm& term, bool whole_words) {
  std::string body;
  bool inside = false;
  for (size_t i = 0; i < term.words.size(); ++i) {
    if (i) (body += html::kSeparatorClassPattern) += '+';
    AppendWord(term.words[i], body);
    inside = inside || search::MatchesInsideWords(term.words[i], whole_words);
  }
  if (inside) return body;
  // A word character next to the word (anything but a separator of the word rule) makes it part
  // of a longer word, unless it is Han or kana: Japanese text puts no spaces around the Latin
  // words in it.
  std::string other_letter = "(?![\\p{scx=Han}\\p{scx=Hira}\\p{scx=Kana}])[^";
  other_letter.append(html::kSeparatorClassPattern.substr(1));
  return "(?<!" + other_letter + ")" + body + "(?!" + other_letter + ")";
}

std::vector<HitMark> HitMarks(const search::HighlightState& state, const config::SearchConfig& colours) {
  std::vector<HitMark> marks;
  // A state made from words alone has each word as a term.
  std::vector<search::QueryTerm> words_as_terms;
  if (state.terms.empty()) {
    for (const std::string& word : state.words) words_as_terms.push_back(search::QueryTerm{{word}, false});
  }
  size_t k = 0;  // position of the term's first word among the query's words
  for (const search::QueryTerm& term : state.terms.empty() ? words_as_terms : state.terms) {
    std::string style = colours.auto_highlight_color
                            ? HitStyle("000000", kAutoHighlightColours[k % 6])
                            : HitStyle(colours.fixed_highlight_font_color, colours.fixed_highlight_bg_color);
    HitMark mark{{}, std::move(style), HitPattern(term, state.whole_words), {}};
    for (size_t i = 0; i < term.words.size(); ++i) {
      mark.word += (i ? " " : "") + term.words[i];
      if (term.phrase)
        mark.fallback.push_back(HitPattern(search::QueryTerm{{term.words[i]}, false}, state.whole_words));
    }
    marks.push_back(std::move(mark));
    k += term.words.size();
  }
  return marks;
}

std::string HighlightCall(std::string_view function_text, const std::vector<HitMark>& marks,
                          const HighlightRequest& request) {
  std::string call = "(";
  call += function_text;
  call += ")([";
  for (size_t i = 0; i < marks.size(); ++i) {
    if (i) call += ',';
    call += "{word:" + scripting::ScriptStringLiteral(marks[i].word) +
            ",style:" + scripting::ScriptStringLiteral(marks[i].style) +
            ",pattern:" + scripting::ScriptStringLiteral(marks[i].pattern) + ",fallback:[";
    for (size_t f = 0; f < marks[i].fallback.size(); ++f) {
      if (f) call += ',';
      call += scripting::ScriptStringLiteral(marks[i].fallback[f]);
    }
    call += "]}";
  }
  call += std::string("],{mark:") + (request.mark ? "true" : "false") +
          ",scroll:" + (request.scroll ? "true" : "false") + "})";
  return call;
}

}  // namespace quillet::objects
