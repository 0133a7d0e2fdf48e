// Letter case folding of single code points, for matching words regardless of case.
#pragma once

namespace quillet::text {

// Unicode simple case folding (the C and S entries of CaseFolding.txt): "É" gives "é", the Kelvin
// sign gives "k", "ß" stays "ß" (its full folding "ss" is not simple). Every other value, code
// points without a folding and values that are not code points, is returned unchanged. The table
// is generated at build time from the build machine's Unicode data.
char32_t fold_case(char32_t c);

// The Unicode version the folding table was generated from, e.g. "15.0.0".
const char* case_fold_unicode_version();

}  // namespace quillet::text
