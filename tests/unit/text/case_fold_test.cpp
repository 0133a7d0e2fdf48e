// Case folding: the generated table against ICU over every code point, and familiar capitals.
#include "core/text/case_fold.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <string>

namespace quillet::text {
namespace {

// The table and ICU must be built from the same Unicode version, or a difference below is a
// version skew, not a fault of the table; say so instead of listing thousands of code points.
TEST(CaseFoldTest, TableMatchesIcuSimpleFoldingForEveryCodePoint) {
  UVersionInfo unicode;
  u_getUnicodeVersion(unicode);
  char icu_version[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(unicode, icu_version);
  std::string table_version = case_fold_unicode_version();
  ASSERT_TRUE(table_version == icu_version || table_version == std::string(icu_version) + ".0")
      << "table from Unicode " << table_version << ", ICU has " << icu_version;

  int differences = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const auto expected = static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    if (fold_case(static_cast<char32_t>(c)) != expected && ++differences <= 20) {
      ADD_FAILURE() << std::hex << "U+" << c << " folds to U+"
                    << static_cast<uint32_t>(fold_case(static_cast<char32_t>(c))) << ", ICU gives U+"
                    << static_cast<uint32_t>(expected);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(CaseFoldTest, AccentedGreekAndCyrillicCapitalsFoldToTheirSmallLetters) {
  struct Case {
    char32_t capital;
    char32_t folded;
    const char* what;
  } cases[] = {
      {U'A', U'a', "Latin A"},
      {U'É', U'é', "E with acute"},
      {U'Ç', U'ç', "C with cedilla"},
      {U'Ø', U'ø', "O with stroke"},
      {U'Ŵ', U'ŵ', "W with circumflex"},
      {U'Ő', U'ő', "O with double acute"},
      {U'ẞ', U'ß', "capital sharp s folds to sharp s"},
      {U'ß', U'ß', "sharp s has only a full folding"},
      {U'\u212A', U'k', "Kelvin sign"},
      {U'\u00B5', U'\u03BC', "micro sign folds to Greek mu"},
      {U'Σ', U'σ', "Greek capital sigma"},
      {U'ς', U'σ', "Greek final sigma"},
      {U'Ω', U'ω', "Greek capital omega"},
      {U'Ά', U'ά', "Greek alpha with tonos"},
      {U'Ж', U'ж', "Cyrillic zhe"},
      {U'Ё', U'ё', "Cyrillic io"},
      {U'Ї', U'ї', "Ukrainian yi"},
      {U'Ђ', U'ђ', "Serbian dje"},
      {U'İ', U'İ', "dotted capital I has only a full or Turkic folding"},
      {U'é', U'é', "small letter unchanged"},
      {U'中', U'中', "letter without case"},
      {U'\U00010400', U'\U00010428', "Deseret, beyond the basic plane"},
      {0x110000, 0x110000, "beyond Unicode, unchanged"},
      {0xFFFFFFFF, 0xFFFFFFFF, "largest value, unchanged"},
  };
  for (const Case& c : cases) EXPECT_EQ(fold_case(c.capital), c.folded) << c.what;
}

}  // namespace
}  // namespace quillet::text
