// Choosers: the Dialogs object's host over GTK's colour and file choosers, shown modally over the
// program's window.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/objects/dialogs_object.h"

namespace quillet::dialogs {

class Choosers : public objects::DialogsHost {
 public:
  // `parent` gives the window the choosers belong to at the moment of the call (nullptr while
  // there is none); the program's other windows are kept from input while one is open.
  explicit Choosers(std::function<GtkWindow*()> parent) : m_parent(std::move(parent)) {}

  std::optional<objects::DialogColour> ChooseColour(objects::DialogColour initial,
                                                    std::span<const objects::DialogColour> custom) override;
  std::optional<std::string> ChooseFile(const objects::FileChoice& choice) override;
  std::optional<std::string> ChooseFolder(const objects::FolderChoice& choice) override;

 private:
  std::function<GtkWindow*()> m_parent;
};

inline constexpr const char* kColourChooserTitle = "Color";

}  // namespace quillet::dialogs
