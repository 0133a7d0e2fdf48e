// The Dialogs script object: argument and colour handling around the host's choosers.
#include "core/objects/dialogs_object.h"

#include <cstdio>

#include "core/base/ascii.h"
#include "core/compiler/file_dir_procs.h"

namespace quillet::objects {
namespace {

using T = DialogsObject;

// Turns script arguments into requests for the host's choosers and the answers back into text. A
// colour arrives as page text, is reversed to the system's byte order, parsed and handed to the
// host, then takes the same steps backwards. Both file members share one private helper that
// differs only by the chooser's kind. A cancelled chooser gives the page an empty string, so
// errors are left for colour text that can't be parsed.
constexpr MemberInfo kMembers[] = {
    Member<&T::GetColor>("GetColor", 201, MemberKind::Method),
    Member<&T::GetFileToOpen>("GetFileToOpen", 202, MemberKind::Method),
    Member<&T::GetDirectory>("GetDirectory", 203, MemberKind::Method),
    Member<&T::GetFileToSave>("GetFileToSave", 204, MemberKind::Method),
};

// The slot texts' values: system colour values, blue pair first.
constexpr uint32_t kCustomSlotValues[16] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x666666, 0x999999, 0x660000, 0x006600, 0x000066, 0x666600, 0x660066, 0x006666,
};

std::string_view trim_blanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  // Blank-only text must leave here: substr with npos as its start would throw.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::array<DialogColour, 16> CustomColourSlots() {
  std::array<DialogColour, 16> slots{};
  for (size_t i = 0; i < slots.size(); ++i) slots[i] = ColourFromSystemValue(kCustomSlotValues[i]);
  return slots;
}

std::string SwapColourPairs(std::string_view text) {
  std::string out(text);
  // Swapping the outer pairs is its own inverse, so one function serves both directions: "FF8000"
  // becomes "0080FF" and back. Text of another length comes back unchanged.
  if (out.size() == 6) {
    std::swap(out[0], out[4]);
    std::swap(out[1], out[5]);
  }
  return out;
}

DialogColour ColourFromSystemValue(uint32_t bgr) {
  return DialogColour{static_cast<uint8_t>(bgr & 0xFF), static_cast<uint8_t>((bgr >> 8) & 0xFF),
                      static_cast<uint8_t>((bgr >> 16) & 0xFF)};
}

uint32_t SystemValueFromColour(DialogColour colour) {
  return static_cast<uint32_t>(colour.red) | static_cast<uint32_t>(colour.green) << 8 |
         static_cast<uint32_t>(colour.blue) << 16;
}

Result<DialogColour> InitialColour(std::string_view cur_color) {
  // "#FF8000" has 7 characters and so starts the chooser at black, without an error.
  std::string swapped = SwapColourPairs(cur_color.size() == 6 ? cur_color : std::string_view("000000"));
  uint32_t value = 0;
  for (char c : swapped) {
    int digit = hex_digit_value(c);
    // The message quotes the swapped text, so "GG0000" is reported as '$0000GG'.
    if (digit < 0) return make_error(ErrorCode::Invalid, "'$" + swapped + "' is not a valid integer value");
    // Six digits fill 24 bits at most. "FF8000" arrives as 0080FF, whose low byte FF becomes red.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return ColourFromSystemValue(value);
}

std::string ColourText(DialogColour colour) {
  char text[16];
  // The precision pads with zeros to six digits, which SwapColourPairs needs to swap at all: pure
  // red is 0000FF here and leaves as "FF0000".
  std::snprintf(text, sizeof text, "%6.6X", SystemValueFromColour(colour));
  return SwapColourPairs(text);
}

std::vector<std::string> SplitPatterns(std::string_view type_ext) {
  std::vector<std::string> patterns;
  while (!type_ext.empty()) {
    size_t semi = type_ext.find(';');
    std::string_view one = trim_blanks(type_ext.substr(0, semi));
    // Empty pieces are dropped, so "*.qlb; *.txt;" gives two patterns and ";" none.
    if (!one.empty()) patterns.emplace_back(one);
    if (semi == std::string_view::npos) break;
    type_ext.remove_prefix(semi + 1);
  }
  return patterns;
}

std::span<const MemberInfo> DialogsObject::MemberTable() { return kMembers; }

Result<std::string> DialogsObject::GetColor(std::string cur_color) {
  auto initial = InitialColour(cur_color);
  // Bad digits end the call before a chooser opens.
  if (!initial) return initial.error();
  auto slots = CustomColourSlots();
  auto chosen = m_host.ChooseColour(*initial, slots);
  return chosen ? ColourText(*chosen) : std::string();
}

Result<std::string> DialogsObject::ChooseFile(FileChoice::Kind kind, std::string cur_file,
                                              const std::string& type_descr, const std::string& type_ext,
                                              std::string title) {
  FileChoice choice;
  choice.kind = kind;
  // An open chooser starts at the current file only when it exists; a save chooser always
  // offers the name it was given.
  if (kind == FileChoice::Kind::Save || compiler::FileExists(cur_file)) choice.initial_file = std::move(cur_file);
  // The filter name shows type_ext as the page wrote it; only the patterns are split and trimmed.
  choice.filter_name = type_descr + " (" + type_ext + ")";
  choice.patterns = SplitPatterns(type_ext);
  choice.title = std::move(title);
  auto path = m_host.ChooseFile(choice);
  return path ? *path : std::string();
}

Result<std::string> DialogsObject::GetFileToOpen(std::string cur_file, std::string type_descr, std::string type_ext,
                                                 std::string title) {
  return ChooseFile(FileChoice::Kind::Open, std::move(cur_file), type_descr, type_ext, std::move(title));
}

Result<std::string> DialogsObject::GetFileToSave(std::string cur_file, std::string type_descr, std::string type_ext,
                                                 std::string title) {
  return ChooseFile(FileChoice::Kind::Save, std::move(cur_file), type_descr, type_ext, std::move(title));
}

Result<std::string> DialogsObject::GetDirectory(std::string cur_dir, std::string root_dir) {
  FolderChoice choice;
  // A folder that doesn't exist is dropped silently and its field stays empty.
  if (compiler::DirectoryExists(cur_dir)) choice.initial_folder = std::move(cur_dir);
  if (compiler::DirectoryExists(root_dir)) choice.root_folder = std::move(root_dir);
  choice.title = kSelectDirectoryPrompt;
  auto folder = m_host.ChooseFolder(choice);
  if (!folder) return std::string();
  // The page can append a file name directly: "/home/a" becomes "/home/a/". The empty test comes
  // first because back() needs a character.
  if (folder->empty() || folder->back() != '/') *folder += '/';
  return *folder;
}

}  // namespace quillet::objects
