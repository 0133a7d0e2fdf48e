/*
 * Runs the built command-line tool as a child process and judges it by its exit code, standard
 * output and standard error. Each test has its own temporary directory, in which a helper can pack
 * a small tree behind a 6000-byte stub; tests then verify, list, extract from or damage that book.
 * The codes expected are 0 for success and help, 1 for a command that fails on its input and 2 for
 * wrong usage.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using quillet::testing::read_file;
using quillet::testing::TempDir;
using quillet::testing::write_bytes;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

class QuilletcTest : public ::testing::Test {
 protected:
  Outcome run(const std::string& args) {
    std::string out = m_dir.str("stdout"), err = m_dir.str("stderr");
    // The shell splits args, so paths with backslashes need single quotes and the temporary paths
    // must hold no spaces. Each run overwrites the two capture files, which is why both are read
    // back before returning.
    int status = std::system((std::string(QUILLETC_PATH) + " " + args + " >" + out + " 2>" + err).c_str());
    // -1 stands for a command that did not exit normally, a value no test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
  }
  // A packed book of a small tree: a page, a not-found page and a picture.
  std::string book() {
    m_dir.write("tree/Pages/Index.html", "<html><title>Start</title><body>Hello</body></html>");
    m_dir.write("tree/Data/notexist.html", "<html>missing</html>");
    // The length is given because the data holds a NUL, at which a plain literal would end.
    m_dir.write("tree/logo.png", std::string("\x89PNG\0\1\2", 7));
    write_bytes(m_dir.path() / "stub", std::string(6000, 'S'));
    Outcome r = run("pack " + m_dir.str("tree") + " " + m_dir.str("book") + " --stub " + m_dir.str("stub"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("3 files, 2 pages"), std::string::npos) << r.out;
    return m_dir.str("book");
  }

  TempDir m_dir;
};

TEST_F(QuilletcTest, VerifyPrintsTheOffsetOrTheContainerMessage) {
  std::string path = book();
  Outcome ok = run("verify " + path);
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "6000\n");

  Outcome stub = run("verify " + m_dir.str("stub"));
  EXPECT_EQ(stub.code, 1);
  EXPECT_EQ(stub.err, "This is an eBook Quillet Stub file.\n");

  std::string bytes = read_file(path);
  // Byte 100 lies in the stub, so the check must cover the program as well as the archive behind
  // it.
  bytes[100] ^= 1;
  write_bytes(m_dir.path() / "bad", bytes);
  Outcome bad = run("verify " + m_dir.str("bad"));
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "Exe file is corrupt!\n");

  // Commands that read a book refuse a damaged one.
  Outcome ls_bad = run("ls " + m_dir.str("bad"));
  EXPECT_EQ(ls_bad.code, 1);
  EXPECT_NE(ls_bad.err.find("Exe file is corrupt!"), std::string::npos);
  EXPECT_EQ(ls_bad.out, "");

  EXPECT_EQ(run("verify " + m_dir.str("absent")).code, 1);
}

TEST_F(QuilletcTest, LsAndCatReadTheArchive) {
  std::string path = book();
  Outcome ls = run("ls " + path);
  EXPECT_EQ(ls.code, 0);
  // Names come out in lower case and file-list order, root first. The search counts are an entry
  // that pack adds and leaves out of its "3 files".
  EXPECT_EQ(ls.out, "\\.search-counts\n\\logo.png\ndata\\notexist.html\npages\\index.html\n");

  Outcome png = run("cat " + path + " LOGO.PNG");
  EXPECT_EQ(png.code, 0);
  EXPECT_EQ(png.out, std::string("\x89PNG\0\1\2", 7));

  Outcome missing = run("cat " + path + " 'pages\\none.html'");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("pages\\none.html"), std::string::npos);

  Outcome substituted = run("cat " + path + " 'pages\\none.html' --not-found 'Data\\notexist.html'");
  EXPECT_EQ(substituted.code, 0);
  // Packing ends a page with CRLF, so the output is longer than the source.
  EXPECT_EQ(substituted.out, "<html>missing</html>\r\n");
}

TEST_F(QuilletcTest, UsageErrorsAndHelp) {
  struct Case {
    std::string args;
    int code;
  };
  // The line with level 13 is otherwise complete, so its code 2 must come from the level check and
  // not from a missing file, which gives 1.
  const Case cases[] = {{"", 2},
                        {"frobnicate", 2},
                        {"verify", 2},
                        {"cat onlyone", 2},
                        {"ls a b", 2},
                        {"pack a", 2},
                        {"pack a b --level 13 --stub s", 2},
                        {"cat a b --bogus", 2},
                        {"--help", 0},
                        {"pack --help", 0},
                        {"verify --help", 0},
                        {"ls --help", 0},
                        {"cat --help", 0}};
  for (const Case& c : cases) EXPECT_EQ(run(c.args).code, c.code) << c.args;
}

TEST_F(QuilletcTest, FailedPackLeavesNoBook) {
  // This needs a case-sensitive file system; elsewhere the second write would replace the first
  // and leave no clash.
  m_dir.write("tree/Read.me", "a");
  m_dir.write("tree/READ.ME", "b");
  write_bytes(m_dir.path() / "stub", std::string(6000, 'S'));
  // The book gets a directory of its own, so that a leftover temporary file would show as well as
  // a half-written book.
  std::filesystem::create_directory(m_dir.path() / "out");
  Outcome r = run("pack " + m_dir.str("tree") + " " + m_dir.str("out/book") + " --stub " + m_dir.str("stub"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("letter case"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(m_dir.path() / "out"));

  Outcome no_stub = run("pack " + m_dir.str("tree") + " " + m_dir.str("out/book") + " --stub " + m_dir.str("none"));
  EXPECT_EQ(no_stub.code, 1);
  EXPECT_TRUE(std::filesystem::is_empty(m_dir.path() / "out"));

  // A book as the stub: its container would be found first and the new one never read.
  std::filesystem::remove_all(m_dir.path() / "tree");
  // The clashing tree had to go first, since book() packs the same directory and expects success.
  const std::string sealed = book();
  Outcome nested = run("pack " + m_dir.str("tree") + " " + m_dir.str("out/book") + " --stub " + sealed);
  EXPECT_EQ(nested.code, 1);
  EXPECT_NE(nested.err.find("already carries a container"), std::string::npos) << nested.err;
  EXPECT_TRUE(std::filesystem::is_empty(m_dir.path() / "out"));

  // A stub shorter than the bytes readers skip would make a book every reader takes for a stub.
  write_bytes(m_dir.path() / "tiny", std::string(4000, 'S'));
  Outcome tiny = run("pack " + m_dir.str("tree") + " " + m_dir.str("out/book") + " --stub " + m_dir.str("tiny"));
  EXPECT_EQ(tiny.code, 1);
  EXPECT_NE(tiny.err.find("would never be found"), std::string::npos) << tiny.err;
  EXPECT_TRUE(std::filesystem::is_empty(m_dir.path() / "out"));
}

}  // namespace
