// quilletc search: output lines, flags, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using quillet::testing::read_file;
using quillet::testing::TempDir;

// The code stays at -1 unless the shell that ran the command exited normally.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the real quilletc program on a book it has packed itself, so packing, reading and searching
// are tested together through exit codes and output.
class QuilletcSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir.write("tree/Pages/Index.html", "<html><title>Start</title><body>Hello archive</body></html>");
    m_dir.write("tree/Pages/Two.htm", "<title>second</title>search hello");
    m_dir.write("tree/Data/init.html", "<title>Init</title>hello");
    m_dir.write("tree/Data/notexist.html", "<title>Missing</title>hello");
    m_dir.write("tree/toc/a.html", "<title>Toc</title>hello");
    m_dir.write("tree/script.js", "hello archive");
    m_dir.write("stub", std::string(5000, 'S'));
    // If packing fails, the assertion ends SetUp and the test body does not run, so no test
    // searches a book that is not there.
    Outcome packed = Run("pack " + m_dir.str("tree") + " " + m_dir.str("book") + " --stub " + m_dir.str("stub"));
    ASSERT_EQ(packed.code, 0) << packed.err;
    m_book = m_dir.str("book");
  }

  // The arguments go through a shell, so callers quote for it: 'hello archive' in single quotes
  // arrives as one query, and '' as an empty one. Each call overwrites the stdout and stderr files
  // of the one before, which is why their content is copied into the Outcome at once.
  Outcome Run(const std::string& args) {
    std::string out = m_dir.str("stdout"), err = m_dir.str("stderr");
    int status = std::system((std::string(QUILLETC_PATH) + " " + args + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
  }

  TempDir m_dir;
  std::string m_book;
};

// "arch" is inside "search" on one page and "archive" on the other, so it finds both until --whole
// is given. Several words must all be on a page unless --any is given. After "--", a query may
// begin with a hyphen.
TEST_F(QuilletcSearchTest, PrintsTitleAndLocationForEachResult) {
  struct Case {
    std::string args;
    std::string out;
  } cases[] = {
      {"hello", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\nToc\tquillet://toc/a.html\n"},
      {"hello --contents-area quillet://TOC/", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\n"},
      {"hello --all-pages",
       "Init\tquillet://data/init.html\nMissing\tquillet://data/notexist.html\nsecond\tquillet://pages/two.htm\n"
       "Start\tquillet://pages/index.html\nToc\tquillet://toc/a.html\n"},
      {"arch", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\n"},
      {"arch --whole", ""},
      {"'hello archive'", "Start\tquillet://pages/index.html\n"},
      {"'search archive' --any", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\n"},
      {"nowhere", ""},
      {"-- -hello-", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\nToc\tquillet://toc/a.html\n"},
  };
  for (const Case& c : cases) {
    // With --title-order the expected lines do not depend on ranking: "hello" gives second, Start,
    // Toc here, but Toc, second, Start in the ranked order that the next test expects.
    Outcome r = Run("search " + m_book + " --title-order " + c.args);
    EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

// Pages that show each fault a reader met: a Japanese word inside a run of text, an accent the
// query leaves out (and one it adds), a quoted phrase, same titles told apart by their snippets,
// and of two pages alike the one that uses the word more often first.
TEST_F(QuilletcSearchTest, FindsWhatReadersLookFor) {
  // No blanks stand around パッケージ in this text, so finding it with --whole relies on the rule for
  // Japanese text.
  m_dir.write("tree/ja/pkg.html", "<title>管理</title><p>Debianのパッケージを管理する</p>");
  m_dir.write("tree/people/a.html", "<title>Thanks</title><p>Contributed by St&eacute;phane Wirtel.</p>");
  m_dir.write("tree/people/b.html", "<title>Stephane</title><p>Stephane and Julien.</p>");
  m_dir.write("tree/fmt/one.html", "<title>Index</title><p>Use the format string here.</p>");
  m_dir.write("tree/fmt/two.html", "<title>Index</title><p>A string format is another thing.</p>");
  // "heron" stands once here and three times in two.html, while the title and the other words are
  // the same. two.html must come first although its name sorts later.
  m_dir.write("tree/birds/one.html", "<title>Birds</title><p>heron swan duck goose</p>");
  m_dir.write("tree/birds/two.html", "<title>Birds</title><p>heron, heron and one more heron: swan duck goose</p>");
  // The tree has grown since SetUp, so it is packed again under another name; m_book still holds
  // the old pages.
  ASSERT_EQ(Run("pack " + m_dir.str("tree") + " " + m_dir.str("book2") + " --stub " + m_dir.str("stub")).code, 0);
  // Rows without --title-order check ranking: the page titled Stephane comes before the one that
  // only names Stéphane in its text, even when that one also holds the second word, Wirtel. In
  // snippets a quoted phrase gets one pair of marks, and separate words get a pair each.
  const struct {
    std::string args;
    std::string out;
  } cases[] = {
      {"パッケージ --whole", "管理\tquillet://ja/pkg.html\n"},
      {"管理 --whole", "管理\tquillet://ja/pkg.html\n"},
      {"stephane --whole", "Stephane\tquillet://people/b.html\nThanks\tquillet://people/a.html\n"},
      {"STÉPHANE --whole --title-order", "Stephane\tquillet://people/b.html\nThanks\tquillet://people/a.html\n"},
      {"'\"string format\"' --whole", "Index\tquillet://fmt/two.html\n"},
      {"'\"format string\"' --whole --snippets", "Index\tquillet://fmt/one.html\tUse the **format string** here.\n"},
      {"'string format' --whole --snippets",
       "Index\tquillet://fmt/one.html\tUse the **format** **string** here.\n"
       "Index\tquillet://fmt/two.html\tA **string** **format** is another thing.\n"},
      {"'stephane wirtel' --any --whole --snippets",
       "Stephane\tquillet://people/b.html\t**Stephane** and Julien.\n"
       "Thanks\tquillet://people/a.html\tContributed by **Stéphane** **Wirtel**.\n"},
      {"hello", "Toc\tquillet://toc/a.html\nsecond\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\n"},
      {"heron --whole", "Birds\tquillet://birds/two.html\nBirds\tquillet://birds/one.html\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Run("search " + m_dir.str("book2") + " " + c.args);
    EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

// The search reads only what it needs of a book, yet a book cut short or lengthened is refused.
TEST_F(QuilletcSearchTest, RefusesABookOfTheWrongLength) {
  // A single byte more or less is enough for refusal, which means exit code 1 and a message that
  // says "damaged".
  std::string bytes = read_file(m_book);
  m_dir.write("longer", bytes + "x");
  m_dir.write("shorter", bytes.substr(0, bytes.size() - 1));
  for (const char* name : {"longer", "shorter"}) {
    Outcome r = Run(std::string("search ") + m_dir.str(name) + " hello");
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << name << ": " << r.err;
  }
}

TEST_F(QuilletcSearchTest, LeavesOutTheBooksOwnContentsAreaUnlessTold) {
  // Written after SetUp has packed m_book, so the settings take effect only in the book packed
  // next.
  m_dir.write("tree/Data/ebook.cfg", "Common-EbookName=x\r\nCommon-ContentsArea=quillet://toc/\r\n");
  ASSERT_EQ(Run("pack " + m_dir.str("tree") + " " + m_dir.str("cfgbook") + " --stub " + m_dir.str("stub")).code, 0);
  const struct {
    std::string args;
    std::string out;
  } cases[] = {
      {"hello", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\n"},
      {"hello --contents-area ''",
       "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\nToc\tquillet://toc/a.html\n"},
      {"hello --contents-area quillet://pages/", "Toc\tquillet://toc/a.html\n"},
      {"''", ""},
  };
  for (const auto& c : cases) {
    Outcome r = Run("search " + m_dir.str("cfgbook") + " --title-order " + c.args);
    EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

// Exit code 2 stands for a wrong command line and 1 for a book that cannot be opened. The rows
// that expect 2 and name a book use the good one, so the arguments alone cause the failure. The
// stub exists but is only 5000 letters with no book in it, and "absent" does not exist at all.
TEST_F(QuilletcSearchTest, UsageAndBadBooks) {
  struct Case {
    std::string args;
    int code;
  } cases[] = {
      {"search", 2},
      {"search " + m_book, 2},
      {"search " + m_book + " a b", 2},
      {"search " + m_book + " a --bogus", 2},
      {"search " + m_book + " a --contents-area", 2},
      {"search --help", 0},
      {"search " + m_dir.str("stub") + " a", 1},
      {"search " + m_dir.str("absent") + " a", 1},
  };
  for (const Case& c : cases) {
    Outcome r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
  }
}

}  // namespace
