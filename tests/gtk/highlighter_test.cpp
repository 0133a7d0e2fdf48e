// The hit highlighter in a real page: marks and their colours, nesting, whole words, and what it
// must leave alone (text, links, scripts' view, script/style/form content).
#include "gtk/highlight/highlighter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/html/str_sep_str.h"
#include "core/scripting/script_text.h"
#include "core/search/page_text.h"
#include "tests/gtk/gtk_test.h"

namespace quillet::highlight {
namespace {

using gtktest::test_context;
using gtktest::wait_until;

constexpr const char* kPage = R"(<!DOCTYPE html><html><head><title>t</title>
<style>p.garden { color: navy } /* garden in a style */</style>
<script>var before = document.body ? 0 : 1; window.gardenWord = "garden in a script";</script></head>
<body><p id="a">The Garden bird sings in the garden; gardens and gardening.</p>
<p id="b"><a id="link" href="quillet://ebook/next.html">Garden link</a> 100% robin</p>
<textarea id="t">garden in a field</textarea><input id="i" value="garden">
<div contenteditable="true" id="e">garden editable</div>
<script>document.write("<span id='w'>" + "written garden" + "</span>");</script>
</body></html>)";

class HighlighterTest : public testing::Test {
 protected:
  void SetUp() override {
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(test_context()));
    g_object_ref_sink(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer data) {
                       if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                     }),
                     &loaded);
    webkit_web_view_load_html(view, kPage, nullptr);
    ASSERT_TRUE(wait_until([&] { return loaded; }));
  }
  void TearDown() override { g_object_unref(view); }

  int highlight(const std::vector<objects::HitMark>& marks, objects::HighlightRequest request = {}) {
    std::optional<int> count;
    HighlightPage(view, marks, request, [&](int n) { count = n; });
    EXPECT_TRUE(wait_until([&] { return count.has_value(); }));
    return count.value_or(-2);
  }

  std::string eval(const std::string& script) {
    std::optional<std::string> out;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<std::optional<std::string>*>(data);
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          char* text = value ? jsc_value_to_string(value) : nullptr;
          *out = text ? text : "<error>";
          g_free(text);
          if (value) g_object_unref(value);
        },
        &out);
    EXPECT_TRUE(wait_until([&] { return out.has_value(); }));
    return out.value_or("");
  }

  WebKitWebView* view = nullptr;
  bool loaded = false;
};

TEST_F(HighlighterTest, SubstringMarksEveryOccurrenceOutsideScriptsStylesAndFields) {
  std::string text_before = eval("document.body.innerText");
  std::string style_before = eval("document.head.innerHTML");
  auto marks =
      objects::HitMarks(search::HighlightState{{"garden"}, false, true, {}}, config::SearchConfig{true, true, "", ""});
  // Paragraph a: Garden, garden, gardens, gardening; link text; the written span.
  EXPECT_EQ(highlight(marks), 6);
  EXPECT_EQ(eval("document.querySelectorAll('[data-quillet-hit]').length"), "6");
  EXPECT_EQ(eval("document.getElementById('a').querySelector('span').getAttribute('style')"),
            "color: #000000; background-color: #00FF00; font-weight: bolder;");
  // Case kept: the mark wraps the page's own letters.
  EXPECT_EQ(eval("document.getElementById('a').querySelector('span').textContent"), "Garden");
  EXPECT_EQ(eval("document.body.innerText"), text_before);
  EXPECT_EQ(eval("document.head.innerHTML"), style_before);
  EXPECT_EQ(eval("document.getElementById('t').value + '|' + document.getElementById('i').value"),
            "garden in a field|garden");
  EXPECT_EQ(eval("document.querySelectorAll('#t span, #e span, script span, style span').length"), "0");
  EXPECT_EQ(eval("document.getElementById('link').href + '|' + document.links.length"), "quillet://ebook/next.html|1");
  EXPECT_EQ(eval("window.gardenWord"), "garden in a script");
}

TEST_F(HighlighterTest, WholeWordsAndLaterWordsNestInsideEarlierMarks) {
  search::HighlightState state{{"garden", "den", "robin"}, true, true, {}};
  auto marks = objects::HitMarks(state, config::SearchConfig{true, true, "", ""});
  // Whole words: "Garden", "garden", "Garden" (link), "garden" (written); "den" is never a whole
  // word; "robin" once, beside a percent sign.
  EXPECT_EQ(highlight(marks), 5);
  EXPECT_EQ(eval("document.querySelectorAll('[data-quillet-hit=\"1\"]').length"), "0");
  EXPECT_EQ(eval("document.querySelector('[data-quillet-hit=\"2\"]').getAttribute('style')"),
            "color: #000000; background-color: #FFFF00; font-weight: bolder;");
  // Substring: "den" is found again inside every "garden" mark, nested in it; the marks of the
  // search before are gone.
  EXPECT_EQ(highlight(objects::HitMarks(search::HighlightState{{"garden", "den"}, false, true, {}},
                                        config::SearchConfig{true, false, "112233", "445566"})),
            12);
  EXPECT_EQ(eval("document.querySelectorAll('[data-quillet-hit=\"2\"]').length"), "0");
  EXPECT_EQ(eval("document.querySelector('[data-quillet-hit=\"0\"] > [data-quillet-hit=\"1\"]') !== null"), "true");
  EXPECT_EQ(eval("document.querySelector('[style*=\"112233\"]').getAttribute('style')"),
            "color: #445566; background-color: #112233; font-weight: bolder;");
}

TEST_F(HighlighterTest, WordsThatLookLikePatternsAreFoundLiterally) {
  auto marks = objects::HitMarks(search::HighlightState{{"100%", ".*", "a\"b"}, false, true, {}},
                                 config::SearchConfig{true, true, "", ""});
  EXPECT_EQ(highlight(marks), 1);
  EXPECT_EQ(eval("document.querySelector('[data-quillet-hit]').textContent"), "100%");
}

// A query without accents marks the page's accented words and the other way round, decomposed
// accents included; a quoted phrase is marked as one piece.
TEST_F(HighlighterTest, AccentsAndPhrases) {
  webkit_web_view_load_html(view, "<p id='p'>Stéphane, STEPHANE and Ste\u0301phane wrote it; caf\u00e9 au lait.</p>",
                            nullptr);
  loaded = false;
  ASSERT_TRUE(wait_until([&] { return loaded; }));
  search::HighlightState state;
  state.terms = search::ParseQuery("stephane \"CAFE au\"");
  state.words = search::QueryWords(state.terms);
  state.whole_words = true;
  state.hits = true;
  EXPECT_EQ(highlight(objects::HitMarks(state, config::SearchConfig{true, true, "", ""})), 4);
  EXPECT_EQ(eval("Array.from(document.querySelectorAll('[data-quillet-hit]')).map(s => s.textContent).join('|')"),
            "Stéphane|STEPHANE|Ste\u0301phane|caf\u00e9 au");
}

// Curly quotes, a pilcrow, dashes, guillemets, symbols and an underscore end a word in the page as
// they do in the search: the viewer marks the hits the search's own word cut finds, no more.
TEST_F(HighlighterTest, PunctuationBeyondAsciiEndsWordsAsTheSearchCutsThem) {
  const std::string text =
      "Heading\u00B6 He said \u201Cmarvellous\u201D and the caf\u00E9\u2014bistro; marvellously, x_marvellous, "
      "\u00ABmarvellous\u00BB, 10\u00A0km \u00A9marvellous\u2192 marvellous\u00ADness";
  webkit_web_view_load_html(view, ("<p id='p'>" + text + "</p>").c_str(), nullptr);
  loaded = false;
  ASSERT_TRUE(wait_until([&] { return loaded; }));
  search::HighlightState state;
  state.terms = search::ParseQuery("marvellous bistro heading");
  state.words = search::QueryWords(state.terms);
  state.whole_words = true;
  state.hits = true;
  const size_t found = search::TextWords(text).Hits(state.terms, true).size();
  EXPECT_EQ(found, 6u);
  EXPECT_EQ(highlight(objects::HitMarks(state, config::SearchConfig{true, true, "", ""})), static_cast<int>(found));
  EXPECT_EQ(eval("Array.from(document.querySelectorAll('[data-quillet-hit]')).map(s => s.textContent).join('|')"),
            "Heading|marvellous|bistro|marvellous|marvellous|marvellous");
  // A phrase spans the quote between its words.
  state.terms = search::ParseQuery("\"said marvellous\"");
  state.words = search::QueryWords(state.terms);
  EXPECT_EQ(highlight(objects::HitMarks(state, config::SearchConfig{true, true, "", ""})), 1);
  EXPECT_EQ(eval("document.querySelector('[data-quillet-hit]').textContent"), "said \u201Cmarvellous");

  // The pattern's class of separators holds what the native rule holds.
  const char32_t samples[] = {0x20,   0x5F,   0x61,   0xA0,   0xAD,   0xB2,   0xB6,   0xD7,   0x301,  0x2014, 0x200D,
                              0x201C, 0x2192, 0x3000, 0x3002, 0x300C, 0x30FC, 0x4E00, 0xE000, 0xFF01, 0xFF21, 0x1F600};
  std::string codes;
  std::string expected;
  for (char32_t c : samples) {
    codes += (codes.empty() ? "" : ",") + std::to_string(static_cast<uint32_t>(c));
    expected += html::IsSeparatorCodePoint(c) ? '1' : '0';
  }
  EXPECT_EQ(
      eval("[" + codes + "].map(c => new RegExp('^' + " + scripting::ScriptStringLiteral(html::kSeparatorClassPattern) +
           " + '$', 'u').test(String.fromCodePoint(c)) ? '1' : '0').join('')"),
      expected);
}

// Marks of an earlier search go when a new one is made or the query is cleared; a result opened
// from the list scrolls to its first hit, marked or not.
TEST_F(HighlighterTest, OldMarksGoAndTheFirstHitIsScrolledTo) {
  std::string page =
      "<body style='margin:0'><div style='height:5000px'>top</div><p id='far'>the robin</p>"
      "<div style='height:5000px'></div></body>";
  webkit_web_view_load_html(view, page.c_str(), nullptr);
  loaded = false;
  ASSERT_TRUE(wait_until([&] { return loaded; }));
  auto robin =
      objects::HitMarks(search::HighlightState{{"robin"}, true, true, {}}, config::SearchConfig{true, true, "", ""});
  EXPECT_EQ(highlight(robin, {true, true}), 1);
  EXPECT_GT(std::stoi(eval("Math.round(window.scrollY)")), 4000);
  EXPECT_EQ(highlight(objects::HitMarks(search::HighlightState{{"top"}, true, true, {}},
                                        config::SearchConfig{true, true, "", ""})),
            1);
  EXPECT_EQ(eval("document.getElementById('far').innerHTML"), "the robin");
  EXPECT_EQ(highlight({}, {false, false}), 0);
  EXPECT_EQ(eval("document.querySelectorAll('[data-quillet-hit]').length"), "0");
  EXPECT_EQ(eval("document.body.innerHTML.indexOf('span')"), "-1");
  eval("window.scrollTo(0, 0)");
  EXPECT_EQ(highlight(robin, {false, true}), 0);
  EXPECT_GT(std::stoi(eval("Math.round(window.scrollY)")), 4000);
  EXPECT_EQ(eval("document.querySelectorAll('[data-quillet-hit]').length"), "0");
}

}  // namespace
}  // namespace quillet::highlight
