/*
 * Runs whole compiles inside a temporary folder and reads the finished books back. The fixture
 * builds a compiler program with its own archive, templates, a small book and a project; a test
 * changes files or settings, compiles, and opens the output through open_book(). The usual path
 * takes a new project snapshot and opens the compiler archive again for each compile, so changes
 * made before the call count. The viewer stub is plain filler around one icon slot, which lets
 * tests compare its bytes exactly and know where the trailer must begin. Failures are checked too:
 * what the error names, and what stays in the staging and output folders.
 */
#include "core/compiler/compile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "core/archive/book.h"
#include "core/archive/format.h"
#include "core/archive/reader.h"
#include "core/archive/writer.h"
#include "core/compiler/staging.h"
#include "core/compiler/stub_icon.h"
#include "core/config/settings_list.h"
#include "tests/support/fake_icons.h"
#include "tests/support/ordinary_rights.h"
#include "tests/support/temp_dir.h"

namespace quillet::compiler {
namespace {

namespace fs = std::filesystem;
using quillet::testing::read_file;
using quillet::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Both fake_stub() and the icon test use this offset: the first puts the slot there, the second
// overwrites the same place to work out the expected bytes.
constexpr size_t kStubSlotAt = 9000;

// The icon slot of a 1 x 1 picture, as the stand-in stub carries it.
std::string stub_slot(const IconPicture& picture) {
  // The slot bytes become a string so that they can be joined to the filler and compared with what
  // read_file() returns.
  const std::vector<uint8_t> slot = StubIconSlot(picture);
  return std::string(slot.begin(), slot.end());
}

// A stand-in for the viewer stub: filler with one icon slot far enough in.
std::string fake_stub() {
  // Filler stands on both sides of the slot, 9000 bytes before and 1000 after. A write that strays
  // over either end of the slot changes filler and fails the byte comparison.
  return std::string(kStubSlotAt, '\x5A') + stub_slot(IconPicture{1, 1, {1, 2, 3, 4}}) + std::string(1000, '\x5A');
}
// A finished book starts with the stub, so this is also the offset where its trailer is expected.
// Swapping the icon must not move it.
const size_t kStubSize = fake_stub().size();

// The project needs a host to be built, but no test here looks at a page, so both calls do
// nothing.
struct NoPages : project::ProjectHost {
  void CallPageScript(project::PagePane, std::string_view) override {}
  void NavigateBrowser(std::string_view) override {}
};

// Keeps each percentage in the order reported. The callback holds a pointer to this object, so the
// object has to outlive the compile, and values from several compiles pile up unless the test
// clears them.
struct RecordingProgress {
  std::vector<int> values;
  CompileProgress callback() {
    return [this](int percent) { values.push_back(percent); };
  }
};

// Whatever Compile leaves at `path`: nothing, or a book and its archive.
struct OpenedBook {
  std::optional<uint64_t> trailer_at;  // only for a sound container
  std::unique_ptr<archive::ArchiveReader> arch;

  // An entry that cannot be extracted gives "<error>", so a text check on it fails with a readable
  // value. The archive must be there: test arch first where the book may not have opened.
  std::string entry(std::string_view path) const {
    auto bytes = arch->Extract(path);
    if (!bytes) return "<error>";
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  }
  bool has(std::string_view path) const { return arch->FindEntry(path).has_value(); }
};

// Gives back both members empty when the file cannot be opened or its container is missing or
// damaged. Comparing trailer_at with a number then simply fails, as an empty optional equals no
// value.
OpenedBook open_book(const std::string& path) {
  OpenedBook book;
  auto found = archive::OpenBook(path);
  if (!found || found->state == archive::BookState::NoContainer || found->state == archive::BookState::DamagedContainer)
    return book;
  book.trailer_at = found->trailer_offset;
  // The reader is moved out because it has to live on after found goes away at the end of this
  // function.
  book.arch = std::move(found->archive);
  return book;
}

// A compiler program with its own archive, an application folder with the Classic templates, a
// small book and a project that uses all of them.
class CompileTest : public ::testing::Test {
 protected:
  // The folders and files come first, then the project that points at them. The output folder is
  // not made here, so the first compile has to create it.
  void SetUp() override {
    m_folders = project::AppFolders::FromAppDir(m_dir.str("app"));
    m_dir.write("app/Templates/Control Bar/Classic/index.html", "<html><body>bar</body></html>");
    m_dir.write("app/Templates/Control Bar/Classic/preview.html", "<html><body>bar preview</body></html>");
    m_dir.write("app/Templates/Control Bar/Classic/ButBack.png", "png");
    m_dir.write("app/Templates/Search Bar/Classic/index.html", "<html><body>search</body></html>");
    // The capital P differs from the control bar's preview.html, so leaving out template previews
    // must not depend on the case of the name.
    m_dir.write("app/Templates/Search Bar/Classic/Preview.html", "<html><body>search preview</body></html>");
    m_dir.write("book/index.html", "<html><head><title>Start</title></head><body>start</body></html>");
    // Has the same name as the template previews but belongs to the book, so it must be kept. It
    // shows that the preview rule is bound to the template folders.
    m_dir.write("book/preview.html", "<html><body>the author's own preview</body></html>");
    m_dir.write("book/toc/list.html", "<html><body>contents</body></html>");
    m_dir.write("book/style.css", "body { color: red; }");
    make_compiler_program("compiler", {"init/init.html", "notexist/notexist.html", "stub/stub.exe"});

    m_project = std::make_unique<project::Project>(m_folders, m_host);
    const std::vector<std::pair<std::string, std::string>> params = {
        {"Common-EbookName", "Guide"},
        {"Compiler-EbookFilesDir", m_dir.str("book")},
        {"Compiler-EbookDefFile", m_dir.str("book/index.html")},
        {"Compiler-EbookContentsDir", m_dir.str("book/toc")},
        {"Compiler-EbookContentsDefFile", m_dir.str("book/toc/list.html")},
        {"Compiler-ControlBarSubDir", "Classic"},
        {"Compiler-SearchSubDir", "Classic"},
        {"Compiler-OutEXEFile", out_file()},
        {"Compiler-TempDir", m_dir.str("staging")},
        {"CompilerPages-CollExpTMisc", "Coll"},
        {"ContentsBar-Enabled", "1"},
    };
    for (const auto& [name, value] : params) {
      // Only the first dash splits the name: "Common-EbookName" has it at 6, which gives the
      // section "Common" and the key "EbookName".
      const size_t dash = name.find('-');
      m_project->SetParam(name.substr(0, dash), name.substr(dash + 1), value);
    }
  }

  // Writes a program file with a container whose archive holds the named entries of a folder.
  void make_compiler_program(const std::string& name, const std::vector<std::string>& entries) {
    // Each program gets a tree named after it, so programs made in the same test do not pick up
    // each other's entries.
    const std::string tree = m_dir.str(name + "-tree");
    for (const std::string& e : entries) {
      // The pages carry their own entry name as text, so a test can tell which one ended up in the
      // book. Only the stub entry gets stub bytes.
      m_dir.write(name + "-tree/" + e, e == "stub/stub.exe" ? fake_stub() : "<html><body>" + e + "</body></html>");
    }
    // The trailer search starts some way into a program, as real programs are never tiny.
    const std::string program = m_dir.write(name, std::string(8000, 'c'));
    // The trailer is put in before the archive, which follows it in the file. Its offset is kept
    // because signing needs it once the archive is complete.
    auto at = archive::AppendPlaceholderTrailer(program);
    ASSERT_TRUE(at) << at.error().describe();
    {
      // The inner block ends the writer's life before the container is signed, so signing works on
      // a file the writer has finished with.
      auto writer = archive::ArchiveWriter::OpenAppend(program);
      ASSERT_TRUE(writer);
      auto built = (*writer)->BuildFrom(tree);
      ASSERT_TRUE(built) << built.error().describe();
    }
    auto signed_ = archive::SignContainer(program, *at);
    ASSERT_TRUE(signed_) << signed_.error().describe();
  }

  // EXPECT is used because ASSERT returns without a value and so does not compile in a function
  // that returns one.
  CompilerArchive compiler_archive(const std::string& name = "compiler") {
    auto arch = CompilerArchive::Open(m_dir.str(name));
    EXPECT_TRUE(arch) << arch.error().describe();
    return std::move(*arch);
  }

  // The snapshot is taken at the call, so set() works up to this point. The progress values are
  // added to whatever m_progress already holds.
  Result<CompileReport> compile(const std::string& program = "compiler") {
    auto arch = compiler_archive(program);
    return Compile(m_project->Snapshot(), arch, m_icons, m_progress.callback());
  }

  std::string out_file() const { return m_dir.str("out/guide.exe"); }
  void set(std::string_view section, std::string_view key, std::string_view value) {
    m_project->SetParam(section, key, value);
  }
  // Names in the output folder other than the book itself.
  std::vector<std::string> leftovers_in_output_folder() const {
    // A missing output folder counts as no leftovers. The early return is needed because
    // directory_iterator throws on a folder that does not exist.
    std::vector<std::string> names;
    if (!fs::exists(m_dir.path() / "out")) return names;
    for (const auto& e : fs::directory_iterator(m_dir.path() / "out")) {
      if (e.path().string() != out_file()) names.push_back(e.path().filename().string());
    }
    return names;
  }

  // Members are destroyed in reverse order, so the project goes before the host and folders it was
  // built with, and the temporary folder goes last.
  TempDir m_dir;
  project::AppFolders m_folders;
  NoPages m_host;
  std::unique_ptr<project::Project> m_project;
  RecordingProgress m_progress;
  quillet::testing::FakeIcons m_icons;
};

TEST_F(CompileTest, ProducesASealedBookFromTheStaging) {
  auto report = compile();
  ASSERT_TRUE(report) << report.error().describe();
  // The steps, then steps of 5 rising with the bytes packed, then 85 and 100.
  const std::vector<int>& values = m_progress.values;
  // Ten fixed steps from 0 to 45 plus the closing 85 and 100 make twelve. This has to stop the
  // test on failure, since the iterators below reach for the first ten and the last two values.
  ASSERT_GE(values.size(), 12u);
  EXPECT_THAT(std::vector<int>(values.begin(), values.begin() + 10), ElementsAre(0, 5, 10, 15, 20, 25, 30, 35, 40, 45));
  EXPECT_THAT(std::vector<int>(values.end() - 2, values.end()), ElementsAre(85, 100));
  EXPECT_GT(values.size(), 12u) << "nothing reported while the pages were packed";
  // Covers only the values between the fixed start and the last two. The first is compared with
  // 45, so packing can report 50, 55 and so on up to 80, each at most once.
  for (size_t i = 10; i + 2 < values.size(); ++i) {
    EXPECT_GT(values[i], values[i - 1]);
    EXPECT_LT(values[i], 85);
    EXPECT_EQ(values[i] % 5, 0) << "packing step " << values[i];
  }
  EXPECT_EQ(report->output, out_file());
  EXPECT_EQ(report->icon, IconOutcome::NotAsked);
  // Four files from the book folder, two from the control bar, one from the search bar, the init
  // and notexist pages, and the settings file make ten. The two template previews are not counted.
  EXPECT_EQ(report->stats.files, 10u);

  const OpenedBook book = open_book(out_file());
  ASSERT_EQ(book.trailer_at, uint64_t{kStubSize});
  ASSERT_TRUE(book.arch);
  // No icon was asked for, so the stub must come through byte for byte.
  EXPECT_EQ(read_file(out_file()).substr(0, kStubSize), fake_stub());
  // The book is itself a program, so its owner needs the right to run it.
  EXPECT_TRUE(fs::status(out_file()).permissions() != fs::perms::none &&
              (fs::status(out_file()).permissions() & fs::perms::owner_exec) != fs::perms::none);

  const config::SettingsList cfg = config::LoadCfg(book.entry("Data\\ebook.cfg"));
  EXPECT_THAT(
      cfg.lines(),
      ElementsAre("Common-EbookName=Guide", "ContentsBar-Enabled=1", "Common-StartFile=quillet://eBook/index.html",
                  "Common-ContentsArea=quillet://eBook/toc/", "Common-ContentsFile=quillet://eBook/toc/list.html"));

  // Templates lose their preview page; the author's own preview page stays in the book.
  for (const char* present : {"ebook\\index.html", "ebook\\preview.html", "ebook\\toc\\list.html", "ebook\\style.css",
                              "controlbar\\index.html", "controlbar\\butback.png", "search\\index.html",
                              "data\\init.html", "data\\notexist.html"}) {
    // Entry names use backslashes and are found whatever their case: the template holds
    // ButBack.png and it is asked for as butback.png.
    EXPECT_TRUE(book.has(present)) << present;
  }
  EXPECT_FALSE(book.has("controlbar\\preview.html"));
  EXPECT_FALSE(book.has("search\\preview.html"));
  EXPECT_THAT(book.entry("data\\init.html"), HasSubstr("init/init.html"));
  EXPECT_THAT(book.entry("data\\notexist.html"), HasSubstr("notexist/notexist.html"));

  // The staging folder stays, empty; the output folder holds the book alone.
  EXPECT_TRUE(fs::is_directory(m_dir.path() / "staging"));
  EXPECT_TRUE(fs::is_empty(m_dir.path() / "staging"));
  EXPECT_TRUE(leftovers_in_output_folder().empty());
}

// Both cases write to the same output file. The second follows a book with a replaced icon, so it
// also shows that the stub is taken fresh from the compiler program each time.
TEST_F(CompileTest, IconFileDecidesTheStubsImage) {
  m_dir.write("good.png", "picture 3x2");
  struct Case {
    const char* name;
    std::string icon_value;
    IconOutcome outcome;
  };
  const Case cases[] = {
      {"AcceptedIcon", m_dir.str("good.png"), IconOutcome::Replaced},
      {"SingleCharacterMeansNone", "x", IconOutcome::NotAsked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("Compiler", "IconFile", c.icon_value);
    auto report = compile();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->icon, c.outcome) << "the caller learns what became of the icon";
    const bool replaced = c.outcome == IconOutcome::Replaced;
    const std::string stub = read_file(out_file()).substr(0, kStubSize);
    // The expected stub is built from the picture the same icon reader gives. Only the slot's
    // bytes at 9000 are exchanged, for the same number of bytes, so the length and the trailer
    // offset stay put.
    const std::string expected =
        replaced ? std::string(fake_stub())
                       .replace(kStubSlotAt, kStubIconSlotSize, stub_slot(*m_icons.ReadIcon(c.icon_value)))
                 : fake_stub();
    EXPECT_EQ(stub, expected);
    EXPECT_EQ(open_book(out_file()).trailer_at, uint64_t{kStubSize});
  }
}

// The content decides, not the name: the file ends in .png but holds text. The compile stops
// instead of falling back to the stub's own icon, and the error gives both the reason and the
// path.
TEST_F(CompileTest, AnIconThatIsNoPictureFailsTheCompileAndMakesNoBook) {
  m_dir.write("notes.png", "just text");
  set("Compiler", "IconFile", m_dir.str("notes.png"));
  auto report = compile();
  ASSERT_FALSE(report);
  EXPECT_THAT(report.error().describe(), HasSubstr("its content is not a PNG, SVG or ICO picture"));
  EXPECT_THAT(report.error().describe(), HasSubstr(m_dir.str("notes.png")));
  EXPECT_FALSE(fs::exists(out_file()));
  EXPECT_TRUE(leftovers_in_output_folder().empty());
}

TEST_F(CompileTest, SecondCompileReplacesTheFirstBook) {
  ASSERT_TRUE(compile());
  const auto first_size = fs::file_size(out_file());
  set("Common", "EbookName", "Guide, second edition");
  fs::remove(m_dir.path() / "book/style.css");
  ASSERT_TRUE(compile());

  const OpenedBook book = open_book(out_file());
  ASSERT_EQ(book.trailer_at, uint64_t{kStubSize});
  EXPECT_THAT(book.entry("Data\\ebook.cfg"), HasSubstr("Common-EbookName=Guide, second edition\r\n"));
  EXPECT_FALSE(book.has("ebook\\style.css"));
  // The new name adds 16 characters and the style sheet is gone, so the size may hardly grow. If
  // the first book had been kept in the file, its stub alone would add more than 10000 bytes.
  EXPECT_LT(fs::file_size(out_file()), first_size + 64);
}

// The contents bar stays enabled with its folder and page set, so it is SearchBarOnly alone that
// drops the lines. "Common-Contents" is the shared start of both the area and the file line.
TEST_F(CompileTest, SearchBarOnlyBookHasNoContentsLines) {
  set("ContentsBar", "SearchBarOnly", "1");
  ASSERT_TRUE(compile());
  const std::string cfg = open_book(out_file()).entry("Data\\ebook.cfg");
  EXPECT_THAT(cfg, HasSubstr("Common-StartFile=quillet://eBook/index.html\r\n"));
  EXPECT_THAT(cfg, ::testing::Not(HasSubstr("Common-Contents")));
}

TEST_F(CompileTest, FailureNamesTheStepAndKeepsTheEarlierBook) {
  ASSERT_TRUE(compile());
  // The whole book is kept in memory so that each failed compile can be checked against it byte
  // for byte.
  const std::string good_book = read_file(out_file());
  make_compiler_program("no-stub", {"init/init.html", "notexist/notexist.html"});
  make_compiler_program("no-init", {"notexist/notexist.html", "stub/stub.exe"});

  struct Case {
    const char* name;
    std::string program;
    const char* step;
  };
  const Case cases[] = {
      {"StubMissing", "no-stub", "extract the viewer stub"},
      {"InitPageMissing", "no-init", "extract the init page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the record anew, so the last value checked below belongs to this compile and not to
    // the good one, which ended at 100.
    m_progress.values.clear();
    auto st = compile(c.program);
    ASSERT_FALSE(st);
    // is_empty() throws if the folder is missing, so this also needs the shared staging folder
    // itself to remain.
    EXPECT_TRUE(fs::is_empty(m_dir.path() / "staging")) << "the compile's own staging folder is removed";
    EXPECT_THAT(st.error().context, HasSubstr(c.step));
    EXPECT_NE(m_progress.values.back(), 100);
    EXPECT_EQ(read_file(out_file()), good_book);
    EXPECT_TRUE(leftovers_in_output_folder().empty());
  }
}

TEST_F(CompileTest, FailureLeavesNoBookBehind) {
  // A file where the output folder should be stops the compile before anything is written.
  m_dir.write("blocked", "a file");
  set("Compiler", "OutEXEFile", m_dir.str("blocked/guide.exe"));
  auto st = compile();
  ASSERT_FALSE(st);
  EXPECT_THAT(st.error().context, HasSubstr("create the output folder"));

  set("Compiler", "OutEXEFile", out_file());
  // The same missing stub as in the test before, but with no earlier book at the output path: here
  // nothing at all may appear there.
  make_compiler_program("no-stub", {"init/init.html", "notexist/notexist.html"});
  st = compile("no-stub");
  ASSERT_FALSE(st);
  EXPECT_FALSE(fs::exists(out_file()));
  EXPECT_TRUE(leftovers_in_output_folder().empty());
}

TEST_F(CompileTest, SnapshotTakenAtTheStartIsWhatGetsCompiled) {
  // Compile is called directly with this snapshot, because the compile() helper would take a new
  // one and pick up the edits below.
  const project::ProjectSnapshot snapshot = m_project->Snapshot();
  // Edits made while the compile runs (the window stays usable) do not mix in.
  set("Common", "EbookName", "Edited meanwhile");
  set("Compiler", "OutEXEFile", m_dir.str("out/other.exe"));
  auto arch = compiler_archive();
  ASSERT_TRUE(Compile(snapshot, arch, m_icons, m_progress.callback()));
  EXPECT_THAT(open_book(out_file()).entry("Data\\ebook.cfg"), HasSubstr("Common-EbookName=Guide\r\n"));
  EXPECT_FALSE(fs::exists(m_dir.path() / "out/other.exe"));
}

TEST_F(CompileTest, CompilesRunningAtOnceEachGetTheirOwnBook) {
  // Two projects over two book folders share the staging folder and run at the same time.
  m_dir.write("book-b/index.html", "<html><head><title>B</title></head><body>only in b</body></html>");
  // Each book gets pages 0 to 39 under its own prefix. The checks below look for the last page of
  // a book's own folder and the first page of the other's.
  for (int i = 0; i < 40; ++i) {
    m_dir.write("book/page" + std::to_string(i) + ".html", "<html><body>a" + std::to_string(i) + "</body></html>");
    m_dir.write("book-b/b" + std::to_string(i) + ".html", "<html><body>b" + std::to_string(i) + "</body></html>");
  }
  // One project serves for both books: this snapshot keeps the first settings, then the project is
  // changed and a second snapshot is taken. The contents bar is switched off for the second, as
  // the contents folder lies in the first book.
  const project::ProjectSnapshot a = m_project->Snapshot();
  set("Compiler", "EbookFilesDir", m_dir.str("book-b"));
  set("Compiler", "EbookDefFile", m_dir.str("book-b/index.html"));
  set("ContentsBar", "Enabled", "0");
  set("Compiler", "OutEXEFile", m_dir.str("out/b.exe"));
  const project::ProjectSnapshot b = m_project->Snapshot();

  // From the second round on, both compiles replace a book that is already there, so that path
  // runs side by side too.
  for (int round = 0; round < 3; ++round) {
    auto arch_a = compiler_archive();
    auto arch_b = compiler_archive();
    // Starts as an error, so a compile that stores no result fails the check after the join.
    Result<CompileReport> done_a = make_error(ErrorCode::Invalid, "not run");
    Result<CompileReport> done_b = make_error(ErrorCode::Invalid, "not run");
    // Each thread has its own snapshot, archive and result. The progress recorder is left out
    // because both threads would push into one vector without a lock.
    std::thread ta([&] { done_a = Compile(a, arch_a, m_icons); });
    std::thread tb([&] { done_b = Compile(b, arch_b, m_icons); });
    ta.join();
    tb.join();
    ASSERT_TRUE(done_a) << done_a.error().describe();
    ASSERT_TRUE(done_b) << done_b.error().describe();
    const OpenedBook book_a = open_book(out_file());
    const OpenedBook book_b = open_book(m_dir.str("out/b.exe"));
    ASSERT_TRUE(book_a.arch && book_b.arch);
    EXPECT_TRUE(book_a.has("ebook\\page39.html"));
    EXPECT_FALSE(book_a.has("ebook\\b0.html")) << "a book holds exactly its own folder";
    EXPECT_TRUE(book_b.has("ebook\\b39.html"));
    EXPECT_FALSE(book_b.has("ebook\\page0.html"));
    EXPECT_FALSE(book_b.has("ebook\\toc\\list.html"));
  }
  EXPECT_TRUE(fs::is_empty(m_dir.path() / "staging"));
}

TEST_F(CompileTest, StaleStagingFolderOfACrashedCompileIsSweptOthersStay) {
  // Nobody holds a lock on this folder, which marks it as left over. The next compile must remove
  // it, files included.
  m_dir.write("staging/quillet-compile-abc123/eBook/index.html", "left by a crash");
  ASSERT_TRUE(compile());
  EXPECT_FALSE(fs::exists(m_dir.path() / "staging/quillet-compile-abc123"));

  // A folder whose compile still holds its lock is left alone.
  auto held = StagingFolder::Create(m_dir.str("staging"));
  ASSERT_TRUE(held);
  // TempDir::write takes a path relative to its root, so the root and one slash are cut off: with
  // a root of /tmp/x, /tmp/x/staging/n/ becomes staging/n/.
  m_dir.write(held->path().substr(m_dir.str().size() + 1) + "marker", "in use");
  ASSERT_TRUE(compile());
  EXPECT_TRUE(fs::exists(held->path() + "marker"));
}

TEST_F(CompileTest, BookFolderCopiedOnlyInPartFailsNamingTheAuthorsFile) {
  const std::string secret = m_dir.write("book/secret.html", "x");
  fs::permissions(secret, fs::perms::none);
  // Root can read a file without any permission bits, so the compile has to run with ordinary
  // rights for the copy to fail. The lambda returns text: context and message joined, or
  // "<compiled>" if it went through.
  const std::string failure = quillet::testing::RunWithOrdinaryRights([&] {
    auto st = compile();
    return st ? std::string("<compiled>") : st.error().context + "\n" + st.error().message;
  });
  EXPECT_THAT(failure, HasSubstr("copy the book folder"));
  EXPECT_THAT(failure, HasSubstr(secret));
  EXPECT_THAT(failure, HasSubstr("Permission denied"));
  EXPECT_FALSE(fs::exists(out_file()));
}

// Entry names in a book ignore case, so these two pages would share one entry. The error must give
// the path in the book folder, since the staged copy means nothing to the author and is gone after
// the compile.
TEST_F(CompileTest, NameCollisionNamesTheAuthorsFileNotItsStagedCopy) {
  m_dir.write("book/Chapter.html", "<html><body>one</body></html>");
  m_dir.write("book/chapter.html", "<html><body>two</body></html>");
  auto st = compile();
  ASSERT_FALSE(st);
  EXPECT_THAT(st.error().message, HasSubstr(m_dir.str("book") + "/"));
  EXPECT_THAT(st.error().message, ::testing::Not(HasSubstr("quillet-compile-")));
}

// One link leads to a folder outside the book, the other to a file inside it. Both must end up as
// ordinary entries under the name of the link.
TEST_F(CompileTest, LinkedFoldersAreFollowed) {
  m_dir.write("shared/chapter/one.html", "<html><body>linked page</body></html>");
  fs::create_directory_symlink(m_dir.path() / "shared/chapter", m_dir.path() / "book/chapter");
  fs::create_symlink(m_dir.path() / "book/index.html", m_dir.path() / "book/start.html");
  ASSERT_TRUE(compile());
  const OpenedBook book = open_book(out_file());
  EXPECT_THAT(book.entry("ebook\\chapter\\one.html"), HasSubstr("linked page"));
  EXPECT_TRUE(book.has("ebook\\start.html"));
}

TEST_F(CompileTest, LinksThatCannotBeFollowedFailNamingThem) {
  struct Case {
    const char* name;
    const char* target;  // relative to the link's folder
    const char* reason;
  };
  // The links lie in book/toc, so ".." leads to book, which holds toc and with it the link again;
  // following it would never end. The other target does not exist.
  const Case cases[] = {
      {"loop", "..", "leads back into a folder that holds it"},
      {"dangling", "nowhere", "leads nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path link = m_dir.path() / "book/toc" / c.name;
    fs::create_symlink(c.target, link);
    auto st = compile();
    ASSERT_FALSE(st);
    EXPECT_THAT(st.error().message, HasSubstr(link.string()));
    EXPECT_THAT(st.error().message, HasSubstr(c.reason));
    // Taken away again so that the next case meets only its own link.
    fs::remove(link);
  }
}

TEST(CompilerArchiveTest, RefusesProgramsWithoutASoundContainer) {
  TempDir dir;
  // A file of nothing but filler has no trailer to find, which gives NotFound. For a file that
  // does not exist only the failure is checked, not its code.
  const std::string plain = dir.write("plain", std::string(5000, 'p'));
  auto arch = CompilerArchive::Open(plain);
  ASSERT_FALSE(arch);
  EXPECT_EQ(arch.error().code, ErrorCode::NotFound);
  EXPECT_FALSE(CompilerArchive::Open(dir.str("missing")));
}

}  // namespace
}  // namespace quillet::compiler
