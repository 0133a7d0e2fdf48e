// What a drop onto the compiler window asks for, from the text/uri-list it carries.
#include "core/project/dropped_files.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::project {
namespace {

// One drop and the answer expected for it. A refused drop must leave the path empty, so those rows
// give "" and it is compared as well.
struct DropCase {
  // Also the source of the test's name, so the text must stay unique once everything but letters
  // and digits is removed.
  const char* what;
  const char* uri_list;
  DropKind kind;
  const char* path;     // BookFolder, ProjectFile
  const char* message;  // Refused: the start of the message
};

// clang-format off
const DropCase kDropCases[] = {
  {"a folder",                     "file:///books/harbour\r\n",         DropKind::BookFolder,  "/books/harbour/", ""},
  {"a folder with its slash",      "file:///books/harbour/",            DropKind::BookFolder,  "/books/harbour/", ""},
  {"localhost, any case",          "FILE://LocalHost/books/harbour",    DropKind::BookFolder,  "/books/harbour/", ""},
  {"escapes decoded",              "file:///books/sea%20%23%3F%25%C3%A9", DropKind::BookFolder, "/books/sea #?%\xC3\xA9/", ""},
  {"comments and blank lines",     "# from a file manager\r\n\r\nfile:///books/harbour\r\n", DropKind::BookFolder, "/books/harbour/", ""},
  {"a project file",               "file:///work/reef.qlb\n",           DropKind::ProjectFile, "/work/reef.qlb", ""},
  {"a project file, upper case",   "file:///work/REEF.QLB",             DropKind::ProjectFile, "/work/REEF.QLB", ""},
  {"a page is no project",         "file:///books/harbour/index.html",  DropKind::Refused, "", "/books/harbour/index.html is neither a folder nor a project file (.qlb)."},
  {"a file named only .qlb",       "file:///work/.qlb",                 DropKind::Refused, "", "/work/.qlb is neither"},
  {"a folder that is gone",        "file:///books/gone",                DropKind::Refused, "", "/books/gone does not exist."},
  {"two folders",                  "file:///books/harbour\r\nfile:///books/reef\r\n", DropKind::Refused, "", "Drop one folder of pages, or one project file, at a time; 2 were dropped."},
  {"nothing",                      "",                                  DropKind::Refused, "", "Nothing that can be opened was dropped."},
  {"only a comment",               "# nothing\r\n",                     DropKind::Refused, "", "Nothing that can be opened was dropped."},
  {"a web address",                "https://example.org/book/",         DropKind::Refused, "", "Only folders and files on this computer"},
  {"another computer's file",      "file://fileserver/books/harbour",   DropKind::Refused, "", "Only folders and files on this computer"},
  {"a bad escape",                 "file:///books/har%zzbour",          DropKind::Refused, "", "Only folders and files on this computer"},
  {"a cut escape",                 "file:///books/harbour%2",           DropKind::Refused, "", "Only folders and files on this computer"},
  {"an escaped NUL",               "file:///books/harbour%00/x.qlb",    DropKind::Refused, "", "Only folders and files on this computer"},
  {"no path",                      "file://",                           DropKind::Refused, "", "Only folders and files on this computer"},
  {"a plain path is no address",   "/books/harbour",                    DropKind::Refused, "", "Only folders and files on this computer"},
};
// clang-format on

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

// Carries one table row into each run. It needs no state of its own because the disk is faked
// inside the test.
class ClassifyDropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(ClassifyDropTest, DecidesWhatTheDropAsksFor) {
  const DropCase& c = GetParam();
  // A fake disk, so the table needs no real files. Keys are matched exactly, which is why REEF.QLB
  // has its own entry and /books/harbour is listed with and without the final slash: a path is
  // looked up as it was dropped. Escapes are already decoded by then, so the key holds the plain
  // characters.
  const std::map<std::string, PathKind> disk = {
      {"/books/harbour", PathKind::Folder},
      {"/books/harbour/", PathKind::Folder},
      {"/books/reef", PathKind::Folder},
      {"/books/sea #?%\xC3\xA9", PathKind::Folder},
      {"/work/reef.qlb", PathKind::File},
      {"/work/REEF.QLB", PathKind::File},
      {"/books/harbour/index.html", PathKind::File},
      {"/work/.qlb", PathKind::File},
  };
  const DropAction action = ClassifyDrop(c.uri_list, [&](const std::string& path) {
    auto found = disk.find(path);
    // A path that is not listed, such as /books/gone, counts as missing.
    return found == disk.end() ? PathKind::Missing : found->second;
  });
  EXPECT_EQ(action.kind, c.kind);
  EXPECT_EQ(action.path, c.path);
  if (c.kind == DropKind::Refused) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // A row may therefore give just the first words of a message.
    EXPECT_EQ(action.message.rfind(c.message, 0), 0u) << action.message;
  } else {
    // An accepted drop carries no message, so a caller never sees leftover text next to a valid
    // path.
    EXPECT_EQ(action.message, "");
  }
}

// The table is defined above in this same file, so adding a row there adds a test without touching
// this call.
INSTANTIATE_TEST_SUITE_P(Drops, ClassifyDropTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                           // GoogleTest does not accept spaces or punctuation in test names, so
                           // they are dropped: "a folder with its slash" becomes
                           // "afolderwithitsslash". The cast is needed because isalnum is
                           // undefined for negative char values.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The table tests run under the name Drops/ClassifyDropTest, so this plain test can reuse the
// suite name. No lookup function is passed, and the answers come from the disk.
TEST(ClassifyDropTest, LooksAtTheRealFileSystem) {
  quillet::testing::TempDir t;
  t.write("book/index.html", "<html></html>");
  t.write("reef.qlb", "[Common]\r\n");
  // The link has to be followed to its target, otherwise it would be neither a folder nor a file.
  std::filesystem::create_symlink(t.str("book"), t.str("linked"));
  // The path is put into the address without escaping, which works as long as the temporary
  // folder's name holds no percent sign.
  EXPECT_EQ(ClassifyDrop("file://" + t.str("book")).path, t.str("book/"));
  EXPECT_EQ(ClassifyDrop("file://" + t.str("linked")).kind, DropKind::BookFolder) << "a link to a folder is a folder";
  EXPECT_EQ(ClassifyDrop("file://" + t.str("reef.qlb")).kind, DropKind::ProjectFile);
  EXPECT_EQ(ClassifyDrop("file://" + t.str("gone")).kind, DropKind::Refused);
  // The path exists, so the refusal comes from its type and not from a missing file.
  EXPECT_EQ(ClassifyDrop("file:///dev/null").kind, DropKind::Refused) << "a device is neither";
}

}  // namespace
}  // namespace quillet::project
