// ExecuteFile's file names: inside the book's folder, links followed, nothing outside.
#include "core/objects/book_file_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

using quillet::testing::TempDir;

namespace quillet::objects {
namespace {

// Resolves names against a real temporary folder holding files and symbolic links. ResolveBookFile
// yields the path to open, with links followed and backslashes read as slashes, or an error when
// the name leads outside the book. A name that matches nothing is not refused.
TEST(BookFilePathTest, NamesStayInsideTheBooksFolder) {
  TempDir root;
  const std::string book = root.str("book") + "/";
  // Resolved paths have their links followed, and the temporary folder may itself lie behind one,
  // so the expected paths start from its canonical form.
  const std::string real_book = std::filesystem::canonical(root.path()).string() + "/book/";
  root.write("book/Additional/tool.sh", "#!/bin/sh\n");
  root.write("book/readme.txt", "hi");
  root.write("outside-tool.sh", "#!/bin/sh\n");
  std::filesystem::create_symlink(root.str("outside-tool.sh"), root.str("book/escape.sh"));
  std::filesystem::create_symlink("/usr/bin", root.str("book/bin"));
  // A relative target counts from the folder holding the link, so this one stays inside the book.
  std::filesystem::create_symlink("Additional/tool.sh", root.str("book/inner-link.sh"));
  // Points at itself, so following it never reaches a file.
  std::filesystem::create_symlink(root.str("book/loop"), root.str("book/loop"));

  struct Case {
    std::string name;
    std::string expected;  // the path opened; empty when refused
  };
  const Case cases[] = {
      {"Additional\\tool.sh", real_book + "Additional/tool.sh"},
      {"Additional/tool.sh", real_book + "Additional/tool.sh"},
      {".\\Additional\\.\\tool.sh", real_book + "Additional/tool.sh"},
      {"Additional\\..\\readme.txt", real_book + "readme.txt"},
      {"inner-link.sh", real_book + "Additional/tool.sh"},
      {"missing\\setup.exe", book + "missing/setup.exe"},  // names nothing: nothing opens
      {"..\\outside-tool.sh", ""},
      {"../outside-tool.sh", ""},
      {"Additional\\..\\..\\outside-tool.sh", ""},
      {"/usr/bin/env", ""},
      {"\\usr\\bin\\env", ""},
      {"escape.sh", ""},
      {"bin/env", ""},
      {"loop", ""},
      {std::string("readme.txt\0../../x", 18), ""},
  };
  for (const auto& c : cases) {
    auto resolved = ResolveBookFile(book, c.name);
    if (c.expected.empty()) {
      // The path is read only when the assertion fails, which is when there is one.
      ASSERT_FALSE(resolved) << c.name << " -> " << *resolved;
      EXPECT_TRUE(resolved.error().message.starts_with("ExecuteFile: '")) << resolved.error().message;
    } else {
      ASSERT_TRUE(resolved) << c.name << ": " << resolved.error().message;
      EXPECT_EQ(*resolved, c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillet::objects
