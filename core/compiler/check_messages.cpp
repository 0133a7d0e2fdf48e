// Maps CheckErrors codes to the texts shown to the author.
#include "core/compiler/check_messages.h"

#include "core/compiler/project_checks.h"

namespace quillet::compiler {

std::string CompileErrorText(int32_t code, std::string_view error_notes) {
  const std::string notes(error_notes);
  switch (code) {
    case kCheckOk: return "No errors.";
    case kCheckNoBookFolder: return "Invalid eBook Directory. (Files->eBook Files->EBook Directory)";
    case kCheckBadStartPage: return "Invalid eBook Default File. (Files->eBook Files->EBook Default File)";
    case kCheckBadControlBarTemplate: return "Invalid Control Bar Template. (Files->Templates->Control Bar)";
    case kCheckNoBookName: return "Invalid eBook Name. (General->eBook->EBook Name)";
    case kCheckBadContentsFolder:
      return "Invalid Left Panel Sub-Directory. (Files->eBook Files->Left Panel Sub-Directory)";
    case kCheckBadContentsStartPage:
      return "Invalid Left Panel Default File. (Files->eBook Files->Left Panel Default File)";
    case kCheckBadSearchBarTemplate: return "Invalid Search Bar Template. (Files->Templates->Search Bar)";
    case kCheckUnprintableName: return "File or Directory name contains non-ASCII characters. (" + notes + ")";
    case kCheckNoIconFile: return "Icon File does not exist. (Files->eBook Icon->eBook Icon)";
    case kCheckBadIconSize: return "Icon File is not a 32x32 (256 colors) icon. (Files->eBook Icon->eBook Icon)";
    case kCheckTooLarge: return "EBook size limit (2GB) exceeded.";
    case kCheckNoStagingSpace:
      return "Insufficient disk space for temporary files. The disk where EBook Quillet is installed must have at "
             "least " + notes + " bytes of free space to compile the project.";
    case kCheckNoOutFile: return "Invalid output filename. (Files->Compiled eBook->Output eBook EXE File)";
    case kCheckNoOutputSpace:
      return "Insufficient disk space for the compiled eBook EXE file. (Files->Compiled eBook->Output eBook EXE File)";
    case kCheckOutFileInUse: return "Can not create eBook application. The output file is already in use.";
    default: return "An unexpected error occurred.";
  }
}

}  // namespace quillet::compiler
