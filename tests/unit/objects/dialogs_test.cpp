/*
 * Tests the dialogs object, which turns plain texts into chooser requests and the answers back
 * into text, and the common object, which hands out a book's texts. ScriptedChoosers takes the
 * place of the real choosers: a test presets its answer, calls a member, then checks both the
 * returned text and the request the chooser received. The last test starts from configuration text
 * instead and needs no host.
 */
#include "core/objects/dialogs_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/objects/common_object.h"
#include "tests/support/temp_dir.h"

namespace quillet::objects {
namespace {

using quillet::testing::TempDir;
using ::testing::ElementsAre;

// Answers every chooser with a preset answer and keeps what it was asked.
class ScriptedChoosers : public DialogsHost {
 public:
  // The request is stored before the answer is decided, so it can be checked after a cancel too.
  // The custom colours are copied because a span only refers to the caller's memory.
  std::optional<DialogColour> ChooseColour(DialogColour initial, std::span<const DialogColour> custom) override {
    asked_colour = initial;
    asked_custom.assign(custom.begin(), custom.end());
    if (!answer_ok) return std::nullopt;
    return colour_answer ? *colour_answer : initial;  // OK without a change keeps the start colour
  }
  std::optional<std::string> ChooseFile(const FileChoice& choice) override {
    asked_file = choice;
    if (!answer_ok) return std::nullopt;
    return path_answer;
  }
  std::optional<std::string> ChooseFolder(const FolderChoice& choice) override {
    asked_folder = choice;
    if (!answer_ok) return std::nullopt;
    return path_answer;
  }

  // One switch for all three choosers; false plays a reader who cancels.
  bool answer_ok = true;
  std::optional<DialogColour> colour_answer;
  std::string path_answer;
  DialogColour asked_colour;
  std::vector<DialogColour> asked_custom;
  FileChoice asked_file;
  FolderChoice asked_folder;
};

// The text is read as red, green, blue, two digits each: "ff8800" starts the chooser at {0xFF,
// 0x88, 0x00}. Any other length than six means black, so the short form "36C" is not widened to
// "3366CC".
TEST(DialogsTest, GetColorSwapsTheColourOrderBothWays) {
  struct Case {
    const char* cur;
    DialogColour start;
    // Without a value the host hands back the start colour, which makes the row a pure round trip
    // from text to colour to text.
    std::optional<DialogColour> chosen;
    const char* expected;
  };
  const Case cases[] = {
      {"3366CC", {0x33, 0x66, 0xCC}, std::nullopt, "3366CC"},  // confirmed unchanged
      {"ff8800", {0xFF, 0x88, 0x00}, std::nullopt, "FF8800"},  // the answer is upper case
      {"36C", {0, 0, 0}, std::nullopt, "000000"},              // not 6 characters: black
      {"1234567", {0, 0, 0}, DialogColour{0x0A, 0x0B, 0x0C}, "0A0B0C"},
      {"000000", {0, 0, 0}, DialogColour{0xFF, 0x00, 0x00}, "FF0000"},  // red stays red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cur);
    ScriptedChoosers host;
    host.colour_answer = c.chosen;
    DialogsObject dialogs(host);
    auto result = dialogs.GetColor(c.cur);
    ASSERT_TRUE(result);
    EXPECT_EQ(host.asked_colour, c.start);
    EXPECT_EQ(*result, c.expected);
  }
}

// Six characters pass the length check, so this is an error and not black. The message shows the
// text after its pairs were reversed: GG, 11, ZZ becomes ZZ11GG.
TEST(DialogsTest, GetColorWithSixNonHexCharactersIsTheIntegerError) {
  ScriptedChoosers host;
  DialogsObject dialogs(host);
  auto result = dialogs.GetColor("GG11ZZ");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "'$ZZ11GG' is not a valid integer value");
}

// A cancel is a success with empty text, not an error. For GetDirectory that also means no slash
// is added, since "/" would name the root folder.
TEST(DialogsTest, CancelAnswersEmptyTextForEveryChooser) {
  ScriptedChoosers host;
  host.answer_ok = false;
  DialogsObject dialogs(host);
  EXPECT_EQ(*dialogs.GetColor("123456"), "");
  EXPECT_EQ(*dialogs.GetFileToOpen("", "Text", "*.txt", "Open"), "");
  EXPECT_EQ(*dialogs.GetFileToSave("", "Text", "*.txt", "Save"), "");
  EXPECT_EQ(*dialogs.GetDirectory("", ""), "");
}

// The slot texts run in the opposite order to GetColor's argument: "FF0000" is red there but blue
// here. Letters count from A at index 0, so slot C is entry 2 and slot P is entry 15.
TEST(DialogsTest, TheSixteenCustomColoursAreTheSlotTextsReadBlueFirst) {
  ScriptedChoosers host;
  DialogsObject dialogs(host);
  ASSERT_TRUE(dialogs.GetColor("000000"));
  ASSERT_EQ(host.asked_custom.size(), 16u);
  // Slot C "FF0000" shows blue, slot E "0000FF" red, slot K "660000" dark blue, slot P "006666" olive.
  EXPECT_EQ(host.asked_custom[0], (DialogColour{0, 0, 0}));
  EXPECT_EQ(host.asked_custom[2], (DialogColour{0, 0, 0xFF}));
  EXPECT_EQ(host.asked_custom[4], (DialogColour{0xFF, 0, 0}));
  EXPECT_EQ(host.asked_custom[5], (DialogColour{0, 0xFF, 0xFF}));
  EXPECT_EQ(host.asked_custom[10], (DialogColour{0, 0, 0x66}));
  EXPECT_EQ(host.asked_custom[15], (DialogColour{0x66, 0x66, 0}));
}

TEST(DialogsTest, FileChoosersGetTheFilterTitleAndStartingFile) {
  TempDir dir;
  std::string existing = dir.path().string() + "/book.qlb";
  // The temporary stream is closed at the end of the statement, so the file exists before a
  // chooser is asked about it.
  std::ofstream(existing) << "x";
  std::string missing = dir.path().string() + "/missing.qlb";
  struct Case {
    bool save;
    std::string cur;
    std::string expected_initial;
  };
  // The same missing path is treated in two ways: saving keeps it, since the file may be yet to be
  // created, while opening starts with no file.
  const Case cases[] = {
      {false, existing, existing}, {false, missing, ""}, {true, existing, existing}, {true, missing, missing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cur + (c.save ? " save" : " open"));
    ScriptedChoosers host;
    host.path_answer = "/home/reader/chosen.qlb";
    DialogsObject dialogs(host);
    auto result = c.save ? dialogs.GetFileToSave(c.cur, "eBook Quillet project file", "*.qlb", "Save project")
                         : dialogs.GetFileToOpen(c.cur, "eBook Quillet project file", "*.qlb", "Open project");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "/home/reader/chosen.qlb");
    EXPECT_EQ(host.asked_file.kind, c.save ? FileChoice::Kind::Save : FileChoice::Kind::Open);
    EXPECT_EQ(host.asked_file.initial_file, c.expected_initial);
    // The pattern list is appended to the name given by the caller.
    EXPECT_EQ(host.asked_file.filter_name, "eBook Quillet project file (*.qlb)");
    EXPECT_THAT(host.asked_file.patterns, ElementsAre("*.qlb"));
    EXPECT_EQ(host.asked_file.title, c.save ? "Save project" : "Open project");
  }
}

// Blanks around a pattern are trimmed and empty pieces dropped, so stray semicolons add no pattern
// and empty text gives an empty list.
TEST(DialogsTest, PatternListsSplitAtSemicolons) {
  EXPECT_THAT(SplitPatterns("*.html; *.htm;;"), ElementsAre("*.html", "*.htm"));
  EXPECT_THAT(SplitPatterns(""), ElementsAre());
  EXPECT_THAT(SplitPatterns("*.*"), ElementsAre("*.*"));
}

TEST(DialogsTest, GetDirectoryStartsAtExistingFoldersAndEndsTheAnswerWithASlash) {
  TempDir dir;
  struct Case {
    std::string cur, root;
    std::string answer;
    std::string expected_initial, expected_root, expected;
  };
  const std::string root = dir.path().string();
  const std::string sub = root + "/sub";
  // The folder has to be there first, because a starting folder that does not exist is passed on
  // as empty text.
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  // Exactly one slash ends the answer: it is added to a plain path but not doubled on "/" or on a
  // path that already has one. The second row also shows an unusable root being replaced by empty
  // text.
  const Case cases[] = {
      {sub, root, sub, sub, root, sub + "/"},
      {root + "/gone", "::not a folder::", "/", "", "", "/"},
      {"", "", sub + "/", "", "", sub + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cur);
    ScriptedChoosers host;
    host.path_answer = c.answer;
    DialogsObject dialogs(host);
    auto result = dialogs.GetDirectory(c.cur, c.root);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.expected);
    EXPECT_EQ(host.asked_folder.initial_folder, c.expected_initial);
    EXPECT_EQ(host.asked_folder.root_folder, c.expected_root);
    EXPECT_EQ(host.asked_folder.title, "Select Directory");
  }
}

// Keys match whatever their case, as "common-author" shows, and the markup in the name is neither
// removed nor escaped.
TEST(CommonTest, ViewerTextsAreTheBookSettingsUnchanged) {
  std::string cfg =
      "Common-EBookName=My <b>Book</b>\r\ncommon-author=A. Writer\r\nCommon-Copyright=(c) 2026\r\n"
      "Common-StartFile=quillet://eBook/index.html\r\n";
  auto book = config::LoadBookConfig(config::LoadCfg(std::string_view(cfg)));
  CommonObject common(BookTextsFrom(book));
  EXPECT_EQ(*common.Name(), "My <b>Book</b>");
  EXPECT_EQ(*common.Author(), "A. Writer");
  EXPECT_EQ(*common.Copyright(), "(c) 2026");
  EXPECT_EQ(*common.StartFile(), "quillet://eBook/index.html");
  // Texts that were not set read as empty, without an error.
  CommonObject none(BookTexts{});
  EXPECT_EQ(*none.Name(), "");
}

}  // namespace
}  // namespace quillet::objects
