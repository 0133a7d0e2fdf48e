// The texts of the CheckErrors codes.
#include "core/compiler/check_messages.h"

#include "core/compiler/project_checks.h"

namespace quillet::compiler {
namespace {

// Turns a check's code into the sentence an author reads. A lookup walks one constant table from
// the top, takes the first row with an equal code and passes its text through fill_in, which puts
// the check's notes where the mark stands. A code without a row falls back to a fixed text. The
// same table is also handed out whole, so both ways give the same wording.
constexpr std::string_view kNotesMark = "%s";
constexpr std::string_view kUnknown = "An unexpected error occurred.";

// Rows are found by their code, so their order does not affect a lookup; if a code stood here
// twice, the upper row would win. A text without the mark drops the notes it is given, so a check
// whose notes should be seen needs %s in its row. kCheckBrokenLink has no row, and asking for it
// gives the unknown-error text.
constexpr CheckText kTexts[] = {
    {kCheckOk, "No errors."},
    {kCheckNoBookFolder, "Invalid eBook Directory. (Files->eBook Files->EBook Directory)"},
    {kCheckBadStartPage, "Invalid eBook Default File. (Files->eBook Files->EBook Default File)"},
    {kCheckBadControlBarTemplate, "Invalid Control Bar Template. (Files->Templates->Control Bar)"},
    {kCheckNoBookName, "Invalid eBook Name. (General->eBook->EBook Name)"},
    {kCheckBadContentsFolder, "Invalid Left Panel Sub-Directory. (Files->eBook Files->Left Panel Sub-Directory)"},
    {kCheckContentsIsBook,
     "The Left Panel Sub-Directory is the eBook Directory itself. The left panel needs a folder of its own inside "
     "the eBook Directory (for example contents). (Files->eBook Files->Left Panel Sub-Directory)"},
    {kCheckBadContentsStartPage, "Invalid Left Panel Default File. (Files->eBook Files->Left Panel Default File)"},
    {kCheckBadSearchBarTemplate, "Invalid Search Bar Template. (Files->Templates->Search Bar)"},
    {kCheckUnprintableName, "File or Directory name contains characters a book cannot carry. (%s)"},
    {kCheckNoIconFile, "Icon File does not exist. (Files->eBook Icon->eBook Icon)"},
    {kCheckBadIconSize, "Icon File is not a 32x32 (256 colors) icon. (Files->eBook Icon->eBook Icon)"},
    {kCheckIconNotPicture, "Icon File is not a PNG, SVG or ICO picture: %s. (Files->eBook Icon->eBook Icon)"},
    {kCheckTooLarge, "EBook size limit (2GB) exceeded."},
    {kCheckNoStagingSpace,
     "Insufficient disk space for temporary files. The disk where EBook Quillet is installed must have at least %s "
     "bytes of free space to compile the project."},
    {kCheckNoOutFile, "Invalid output filename. (Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckNoOutputSpace,
     "Insufficient disk space for the compiled eBook EXE file. (Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputIsProject,
     "The output file is the project file itself; compiling would replace it. Choose another output file. "
     "(Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputInBook,
     "The output file lies inside the eBook Directory, where it would replace or add a page of the book. Choose an "
     "output file outside it. (Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputInStaging,
     "The output file lies inside the staging folder %s. Choose an output file outside it. "
     "(Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputNotABook,
     "The output file %s already exists and is not an eBook, so it is not replaced. Choose another output file, or "
     "move that file away. (Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputIsFolder,
     "The output file is a folder. Choose a file name. (Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputNotWritable,
     "Can not create eBook application. The output file cannot be written: %s. "
     "(Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckOutputNotRegular,
     "The output file %s is not a regular file (it is a named pipe, a device or a socket), so no eBook is written "
     "there. Choose another output file. (Files->Compiled eBook->Output eBook EXE File)"},
    {kCheckStagingNotUsable,
     "The staging folder %s named by the project (Compiler-TempDir) holds other files, so it is not used. Empty it, "
     "or name another folder."},
    {kCheckBookInStaging,
     "The eBook Directory and the staging folder %s lie inside one another. Move the eBook Directory out of it, or "
     "name another staging folder (Compiler-TempDir). (Files->eBook Files->EBook Directory)"},
    {kCheckOutFileInUse, "Can not create eBook application. The output file is already in use."},
};

// Notes go straight to the output and are not searched again, so a file name that itself contains
// %s comes out as written and cannot keep the loop running.
std::string fill_in(std::string_view text, std::string_view notes) {
  std::string out;
  for (;;) {
    const size_t mark = text.find(kNotesMark);
    // With no mark left, substr(0, npos) takes the whole rest, so the tail must be appended before
    // the test for the end. For "(%s)" with the notes "a.htm", the first round adds "(" and
    // "a.htm", the second adds ")" and returns.
    out.append(text.substr(0, mark));
    if (mark == std::string_view::npos) return out;
    out.append(notes);
    text.remove_prefix(mark + kNotesMark.size());
  }
}

}  // namespace

// The span points at the constant table itself: nothing is copied and it stays valid for the whole
// run.
std::span<const CheckText> CheckTexts() { return kTexts; }

std::string CompileErrorText(int32_t code, std::string_view error_notes) {
  for (const CheckText& entry : kTexts) {
    if (entry.code == code) return fill_in(entry.text, error_notes);
  }
  // The notes are dropped here, as this text has no place for them.
  return std::string(kUnknown);
}

}  // namespace quillet::compiler
