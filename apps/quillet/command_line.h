// The compiler window's command line: its own arguments, after GTK has taken its options.
#pragma once

#include <string>
#include <vector>

namespace quillet::compiler_app {

struct CompilerArguments {
  std::string project_file;  // absolute; empty when none is named
  bool automation = false;   // WebDriver may drive the panes (asked for explicitly, test runs only)
};

// The last word that is not an option names the project file. It is made absolute against the
// folder the start ran in, since the running compiler it may be handed to has another one, and
// resolved to its real path when it exists.
CompilerArguments ParseCompilerArguments(const std::vector<std::string>& arguments, const std::string& working_folder);

}  // namespace quillet::compiler_app
