// quilletc search: output lines, flags, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using quillet::testing::read_file;
using quillet::testing::TempDir;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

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
    Outcome packed = Run("pack " + m_dir.str("tree") + " " + m_dir.str("book") + " --stub " + m_dir.str("stub"));
    ASSERT_EQ(packed.code, 0) << packed.err;
    m_book = m_dir.str("book");
  }

  Outcome Run(const std::string& args) {
    std::string out = m_dir.str("stdout"), err = m_dir.str("stderr");
    int status = std::system((std::string(QUILLETC_PATH) + " " + args + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
  }

  TempDir m_dir;
  std::string m_book;
};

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
    Outcome r = Run("search " + m_book + " " + c.args);
    EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

TEST_F(QuilletcSearchTest, LeavesOutTheBooksOwnContentsAreaUnlessTold) {
  m_dir.write("tree/Data/ebook.cfg", "Common-EbookName=x\r\nCommon-ContentsArea=quillet://toc/\r\n");
  ASSERT_EQ(Run("pack " + m_dir.str("tree") + " " + m_dir.str("cfgbook") + " --stub " + m_dir.str("stub")).code, 0);
  const struct {
    std::string args;
    std::string out;
  } cases[] = {
      {"hello", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\n"},
      {"hello --contents-area ''", "second\tquillet://pages/two.htm\nStart\tquillet://pages/index.html\nToc\tquillet://toc/a.html\n"},
      {"hello --contents-area quillet://pages/", "Toc\tquillet://toc/a.html\n"},
      {"''", ""},
  };
  for (const auto& c : cases) {
    Outcome r = Run("search " + m_dir.str("cfgbook") + " " + c.args);
    EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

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
