// The Common object's folder, name and colour services, and the popup's fitting.
#include "core/objects/compiler/folder_services.h"

#include <sys/stat.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillet::compiler_objects {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Real folders and files are made in a temporary directory, and the services are checked by the
// paths, titles and names they return for them. The pure string helpers for folder names and text
// colours are checked from tables. What ties the cases together is the result for poor input: a
// missing folder, an unreadable page or a malformed colour gives a plain fallback value. Each
// folder tree is made anew, so no case sees the files of another.
TEST(GetIndexFileTest, PicksTheStartFileOfAFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // names ending in "/" are folders
    std::string expected;            // relative to the folder; "" means the folder itself
  };
  const Case cases[] = {
      {"fixed names come first", {"a.html", "index.htm"}, "index.htm"},
      {"index.html before index.htm", {"index.htm", "index.html"}, "index.html"},
      {"the pattern ignores letter case", {"Start.HTM"}, "Start.HTM"},
      {".html before .htm", {"a.htm", "b.html"}, "b.html"},
      {"a folder never counts", {"x.html/", "y.html"}, "y.html"},
      {"a folder named index.html is skipped", {"index.html/", "z.htm"}, "z.htm"},
      {"hidden files count", {".hidden.html", "note.txt"}, ".hidden.html"},
      {"no page", {"note.txt", "pics/"}, ""},
      {"empty folder", {}, ""},
  };
  for (const Case& c : cases) {
    quillet::testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "book");
    for (const std::string& f : c.files) {
      // A name with a final slash becomes a folder, which lets a case give a folder the name of a
      // page.
      if (f.back() == '/') std::filesystem::create_directories(dir.path() / "book" / f);
      else
        dir.write("book/" + f, "<p>");
    }
    const std::string folder = dir.str("book") + "/";
    // With no page found, the expected part is empty and the result is the folder itself with one
    // slash at its end.
    EXPECT_EQ(GetIndexFile(dir.str("book")), folder + c.expected) << c.what;
    EXPECT_EQ(GetIndexFile(folder), folder + c.expected) << c.what << ", with a trailing slash";
  }
}

TEST(PageTitleTest, ReadsThePagesTitleAsTheParserSeesIt) {
  quillet::testing::TempDir dir;
  struct Case {
    const char* what;
    std::string content;
    std::string title;
  };
  const Case cases[] = {
      {"a title", "<html><head><title>Harbour Lights</title></head></html>", "Harbour Lights"},
      {"blanks and references", "<title>\n  Python &#8212; 3.11\tdocs </title>", "Python \xE2\x80\x94 3.11 docs"},
      {"no title", "<html><body><h1>Harbour</h1></body></html>", ""},
      {"no page at all", std::string("\x89PNG\r\n\x1a\n", 8), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageTitle(dir.write("page.html", c.content)), c.title) << c.what;
  EXPECT_EQ(PageTitle(dir.str("missing.html")), "");
  EXPECT_EQ(PageTitle(dir.str()), "") << "a folder";
  // The title stands at the very start, before 5 MiB of blanks, so the empty result comes from the
  // file's size and not from a title that is hard to find.
  EXPECT_EQ(PageTitle(dir.write("big.html", "<title>Big</title>" + std::string(5u << 20, ' '))), "")
      << "too large to read for a guess";
}

TEST(GetIndexFileTest, MissingFolderGivesTheFolderWithASlash) {
  quillet::testing::TempDir dir;
  EXPECT_EQ(GetIndexFile(dir.str("nothing")), dir.str("nothing") + "/");
  EXPECT_EQ(GetIndexFile(dir.write("file.html", "x")), dir.str("file.html") + "/") << "a file is no folder";
}

TEST(ListSubDirsTest, SortsIgnoringCaseAndSkipsHiddenFoldersAndFiles) {
  quillet::testing::TempDir dir;
  // Ignoring case gives A, b, C2, whereas plain byte order would put C2 before b.
  for (const char* sub : {"b", "A", ".c", "C2"}) std::filesystem::create_directories(dir.path() / sub);
  dir.write("file", "x");
  // A link to a folder is listed like a folder, under the link's own name.
  std::filesystem::create_directory_symlink(dir.path() / "b", dir.path() / "link");
  const std::string d = dir.slash();
  EXPECT_THAT(ListSubDirs(dir.str()), ElementsAre(d + "A/", d + "b/", d + "C2/", d + "link/"));
  EXPECT_THAT(ListSubDirs(dir.str("missing")), IsEmpty());
  EXPECT_THAT(ListSubDirs(""), IsEmpty());
}

TEST(FolderNamesTest, DirNamePartBackslashDirAndStrICompare) {
  struct Case {
    const char* dir;
    const char* name_part;
    const char* with_slash;
  };
  // clang-format off
  const Case cases[] = {
      {"/a/b/", "b", "/a/b/"},
      {"/a/b", "b", "/a/b/"},
      {"b", "b", "b/"},
      {"/", "", "/"},
      {"", "", "/"},
      {"/a/b//", "", "/a/b//"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The name part is what follows the last slash once a single final slash is dropped, so
    // "/a/b//" gives an empty name.
    EXPECT_EQ(GetDirNamePart(c.dir), c.name_part) << c.dir;
    // A forward slash is added only where none ends the path. The empty path thus becomes "/", and
    // "/a/b//" keeps both of its slashes.
    EXPECT_EQ(BackslashDir(c.dir), c.with_slash) << c.dir;
  }
  EXPECT_TRUE(StrICompare("Classic", "CLASSIC"));
  EXPECT_TRUE(StrICompare("", ""));
  EXPECT_FALSE(StrICompare("Classic", "Classic "));
  // The bytes are the UTF-8 forms of a capital and a small A with umlaut.
  EXPECT_FALSE(StrICompare("\xC3\x84", "\xC3\xA4")) << "only A to Z fold";
}

TEST(GetColorForBGTest, ChoosesAReadableTextColourPerChannel) {
  const std::pair<const char*, const char*> cases[] = {
      {"FFFFFF", "000000"}, {"000000", "FFFFFF"}, {"808080", "000000"}, {"6F6F6F", "FFFFFF"}, {"FF3300", "00FFFF"},
      {"6fa0ff", "FF0000"}, {"#FFFFF", "FF0000"}, {"707070", "000000"}, {"FFFFFFF", ""},      {"", ""},
      {"FFF", ""},
  };
  // Each pair of digits is judged alone: 70 and above gives 00, below gives FF, so FF3300 turns
  // into 00FFFF. A pair that is no hex number counts as dark, which makes "#FFFFF" give FF0000. A
  // text that is not six characters long gives an empty result.
  for (const auto& [bg, text] : cases) EXPECT_EQ(GetColorForBG(bg), text) << bg;
}

}  // namespace
}  // namespace quillet::compiler_objects
