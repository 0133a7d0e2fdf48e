// CheckAll: every problem of a project at once, each with the place in the compiler window where
// the author mends it, for the window's check panel and `quilletc check`. The compile's own check
// (CheckErrors) is unchanged: it stops at the first failure, with its codes and texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiler/project_checks.h"
#include "core/project/project.h"

namespace quillet::compiler {

// A link of a page in the book folder that leads to no file of the book (no CheckErrors code:
// the compile does not look at links).
inline constexpr int32_t kCheckBrokenLink = 5000;

// Where a setting is edited in the window. An empty page means the setting has no field there.
struct CheckField {
  std::string_view page;     // "General", "Files" or "Interface"
  std::string_view section;  // the section's heading on that page
  std::string_view label;    // the field's label
  std::string_view id;       // the field's element id on the page
  std::string_view key;      // the project setting, "Section-Key"
};

struct CheckProblem {
  int32_t code = kCheckOk;  // a CheckErrors code, or kCheckBrokenLink
  std::string reason;       // in the window's words
  std::string path;         // the file or folder concerned; may be empty
  CheckField field;
};

// Runs every test of CheckErrors that does not depend on an earlier one having passed, and also
// lists every file name the book cannot carry and every broken link of the book folder's pages.
// Empty when the project can be compiled. Changes nothing. `icons` reads the icon file as the
// compile will.
std::vector<CheckProblem> CheckAll(const project::ProjectSnapshot& project, const IconReader& icons,
                                   const VolumeQuery& volumes = VolumeQuery());

// "Files › eBook files › Start page", or "" for a setting with no field.
std::string FieldPlace(const CheckField& field);

}  // namespace quillet::compiler
