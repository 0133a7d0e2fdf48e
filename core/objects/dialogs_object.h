// DialogsObject: window.external.Dialogs, the desktop's colour, file and folder choosers for
// pages. One object for the viewer, the test browser and the compiler.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects/script_names.h"

namespace quillet::objects {

struct DialogColour {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DialogColour&) const = default;
};

struct FileChoice {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string initial_file;           // "" for none
  std::string filter_name;            // "description (pattern)"
  std::vector<std::string> patterns;  // the filter's patterns, empty for every file
  std::string title;
};

struct FolderChoice {
  std::string initial_folder;  // an existing folder to select, or ""
  std::string root_folder;     // where browsing starts when it exists, or ""
  std::string title;
};

// The choosers, shown modally over the program's window. Every call blocks until the user
// answers; nullopt when the user cancels or closes the chooser.
class DialogsHost {
 public:
  virtual ~DialogsHost() = default;
  virtual std::optional<DialogColour> ChooseColour(DialogColour initial, std::span<const DialogColour> custom) = 0;
  // A save chooser asks before an existing file is replaced.
  virtual std::optional<std::string> ChooseFile(const FileChoice& choice) = 0;
  virtual std::optional<std::string> ChooseFolder(const FolderChoice& choice) = 0;
};

inline constexpr const char* kSelectDirectoryPrompt = "Select Directory";

// The sixteen custom colours every colour chooser offers, as the system colour values
// (0x00BBGGRR) of their slot texts "ColorA=000000" to "ColorP=006666".
std::array<DialogColour, 16> CustomColourSlots();

// RRGGBB <-> BBGGRR: swaps the first and the third pair of characters of a 6-character text.
std::string SwapColourPairs(std::string_view text);
// The colour a system colour value 0x00BBGGRR stands for, and back.
DialogColour ColourFromSystemValue(uint32_t bgr);
uint32_t SystemValueFromColour(DialogColour colour);

// The chooser's starting colour for a script's CurColor: black unless it has 6 characters; an
// error "'$BBGGRR' is not a valid integer value" when those are not hexadecimal digits.
Result<DialogColour> InitialColour(std::string_view cur_color);
// The script's answer for a chosen colour: six upper-case hexadecimal digits RRGGBB.
std::string ColourText(DialogColour colour);

// Patterns of a file type as pages give it: "*.qlb", or several joined by ";".
std::vector<std::string> SplitPatterns(std::string_view type_ext);

class DialogsObject : public ScriptObject {
 public:
  // The host must outlive the object (the program's window outlives its pages).
  explicit DialogsObject(DialogsHost& host) : m_host(host) {}

  std::string_view ClassName() const override { return "DialogsAutoObj"; }
  std::span<const MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const MemberInfo> MemberTable();

  Result<std::string> GetColor(std::string cur_color);
  Result<std::string> GetFileToOpen(std::string cur_file, std::string type_descr, std::string type_ext,
                                    std::string title);
  Result<std::string> GetDirectory(std::string cur_dir, std::string root_dir);
  Result<std::string> GetFileToSave(std::string cur_file, std::string type_descr, std::string type_ext,
                                    std::string title);

 private:
  Result<std::string> ChooseFile(FileChoice::Kind kind, std::string cur_file, const std::string& type_descr,
                                 const std::string& type_ext, std::string title);

  DialogsHost& m_host;
};

}  // namespace quillet::objects
