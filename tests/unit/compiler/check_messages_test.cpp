// The check texts: one per code, with the notes put in.
#include "core/compiler/check_messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "core/compiler/project_checks.h"

namespace quillet::compiler {
namespace {

// Each row pairs a code and its notes with the full text they must give. Where a text has a place
// for notes they land inside it, so "123" becomes "at least 123 bytes of free space". Rows with
// empty notes pin texts that need none, and the row for 77 pins the general text.
TEST(CheckMessagesTest, EveryCodeHasOneTextAndNotesGoInPlace) {
  const struct {
    int32_t code;
    const char* notes;
    const char* text;
  } cases[] = {
      {kCheckOk, "", "No errors."},
      {kCheckNoBookFolder, "", "Invalid eBook Directory. (Files->eBook Files->EBook Directory)"},
      {kCheckUnprintableName, "/b/tab\tname",
       "File or Directory name contains characters a book cannot carry. (/b/tab\tname)"},
      {kCheckNoStagingSpace, "123",
       "Insufficient disk space for temporary files. The disk where EBook Quillet is installed must have at least 123 "
       "bytes of free space to compile the project."},
      {kCheckOutFileInUse, "", "Can not create eBook application. The output file is already in use."},
      {kCheckOutputNotWritable, "Permission denied",
       "Can not create eBook application. The output file cannot be written: Permission denied. (Files->Compiled "
       "eBook->Output eBook EXE File)"},
      {kCheckOutputNotRegular, "/tmp/pipe",
       "The output file /tmp/pipe is not a regular file (it is a named pipe, a device or a socket), so no eBook is "
       "written there. Choose another output file. (Files->Compiled eBook->Output eBook EXE File)"},
      {77, "", "An unexpected error occurred."},
  };
  // The code is streamed after the check, so a failing row can be told from the others in this one
  // loop.
  for (const auto& c : cases) EXPECT_EQ(CompileErrorText(c.code, c.notes), c.text) << c.code;

  // insert() reports false in its second member when the code is already in the set, which turns a
  // second text for the same code into a failure that names it.
  std::set<int32_t> codes;
  for (const CheckText& t : CheckTexts()) EXPECT_TRUE(codes.insert(t.code).second) << "twice: " << t.code;
  // This list is kept by hand. A new check code has to be added here too, or a missing text for it
  // goes unnoticed; a text whose code is not listed here does not fail the test.
  for (int32_t code : {kCheckOk,
                       kCheckNoBookName,
                       kCheckNoBookFolder,
                       kCheckBadStartPage,
                       kCheckBadControlBarTemplate,
                       kCheckBadContentsFolder,
                       kCheckContentsIsBook,
                       kCheckBadContentsStartPage,
                       kCheckBadSearchBarTemplate,
                       kCheckUnprintableName,
                       kCheckNoIconFile,
                       kCheckBadIconSize,
                       kCheckIconNotPicture,
                       kCheckTooLarge,
                       kCheckNoStagingSpace,
                       kCheckNoOutFile,
                       kCheckNoOutputSpace,
                       kCheckOutputIsProject,
                       kCheckOutputInBook,
                       kCheckOutputInStaging,
                       kCheckOutputNotABook,
                       kCheckOutputIsFolder,
                       kCheckOutputNotWritable,
                       kCheckOutputNotRegular,
                       kCheckStagingNotUsable,
                       kCheckBookInStaging,
                       kCheckOutFileInUse}) {
    // The set filled above is used again here: the first loop shows that no code comes twice, this
    // one that each listed code is there.
    EXPECT_TRUE(codes.count(code)) << "no text for " << code;
  }
}

}  // namespace
}  // namespace quillet::compiler
