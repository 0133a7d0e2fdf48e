// GTK's choosers behind the Dialogs object.
#include "gtk/dialogs/choosers.h"

#include <cmath>
#include <vector>

namespace quillet::dialogs {
namespace {

using objects::DialogColour;

// Alpha is fixed at 1.0 because DialogColour has no channel for it.
GdkRGBA to_rgba(DialogColour c) { return GdkRGBA{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0}; }

// Clamps before scaling, so the result fits a byte, and rounds rather than truncates, so a byte
// divided by 255 in to_rgba comes back unchanged. For example, 0.5 gives 127.5 and becomes 128.
uint8_t channel(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Runs a modal dialog over the parent and destroys it; true when the user accepted it.
bool run_modal(GtkWidget* dialog, GtkWindow* parent, int accept) {
  // A null parent leaves the window given when the dialog was made, which is how ChooseColour uses
  // it.
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // Blocks in a nested main loop until the dialog answers, so other callbacks of the program can
  // run meanwhile. Closing the window gives a response other than accept and counts as a cancel.
  return gtk_dialog_run(GTK_DIALOG(dialog)) == accept;
}

// Destroys the dialog when the chooser method returns, on the cancelled path as well as the
// accepted one. GTK keeps toplevel windows alive until they are destroyed, and the result must be
// read from the dialog before that.
struct DialogOwner {
  GtkWidget* dialog;
  ~DialogOwner() { gtk_widget_destroy(dialog); }
};

// Copies the name because GTK hands over a string that must be released with g_free. There is no
// name when the selection has no local path, and the caller then sees the same result as a cancel.
std::optional<std::string> chosen_path(GtkWidget* dialog) {
  gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  if (!name) return std::nullopt;
  std::string path(name);
  g_free(name);
  return path;
}

}  // namespace

std::optional<DialogColour> Choosers::ChooseColour(DialogColour initial, std::span<const DialogColour> custom) {
  GtkWidget* dialog = gtk_color_chooser_dialog_new(kColourChooserTitle, m_parent());
  DialogOwner owner{dialog};
  GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
  gtk_color_chooser_set_use_alpha(chooser, FALSE);
  // Only the book's sixteen colours are offered, afresh on every call.
  gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 0, 0, nullptr);
  // The colours are converted into one contiguous array, as the palette call takes a pointer and a
  // count.
  std::vector<GdkRGBA> palette;
  for (const DialogColour& c : custom) palette.push_back(to_rgba(c));
  // Eight colours go on each line, so sixteen make two rows.
  gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, static_cast<int>(palette.size()),
                                palette.data());
  // Set after the palettes, so the dialog opens with the caller's colour selected.
  GdkRGBA start = to_rgba(initial);
  gtk_color_chooser_set_rgba(chooser, &start);
  if (!run_modal(dialog, nullptr, GTK_RESPONSE_OK)) return std::nullopt;
  GdkRGBA picked;
  gtk_color_chooser_get_rgba(chooser, &picked);
  return DialogColour{channel(picked.red), channel(picked.green), channel(picked.blue)};
}

std::optional<std::string> Choosers::ChooseFile(const objects::FileChoice& choice) {
  bool save = choice.kind == objects::FileChoice::Kind::Save;
  // Made without a parent; run_modal sets it later, from the window that m_parent names at that
  // moment.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      choice.title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  DialogOwner owner{dialog};
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // GTK itself asks before an existing file is chosen for saving, and the dialog stays open if the
  // user declines.
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // All patterns go into one filter, so a file matching any of them is listed. Without patterns no
  // filter is added and every file shows.
  if (!choice.patterns.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, choice.filter_name.c_str());
    for (const std::string& pattern : choice.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (!choice.initial_file.empty()) {
    if (save && !g_file_test(choice.initial_file.c_str(), G_FILE_TEST_EXISTS)) {
      // A name that does not exist yet: start in its folder with the name typed in.
      gchar* folder = g_path_get_dirname(choice.initial_file.c_str());
      // For "/books/new.txt" the folder is "/books" and the typed name is "new.txt". If the folder
      // is missing too, the name is still filled in and the chooser keeps its own starting folder.
      gchar* base = g_path_get_basename(choice.initial_file.c_str());
      if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(folder);
      g_free(base);
    } else {
      // Selects the named file in its folder; used for opening, and for saving over a file that
      // already exists.
      gtk_file_chooser_set_filename(chooser, choice.initial_file.c_str());
    }
  }
  if (!run_modal(dialog, m_parent(), GTK_RESPONSE_ACCEPT)) return std::nullopt;
  return chosen_path(dialog);
}

std::optional<std::string> Choosers::ChooseFolder(const objects::FolderChoice& choice) {
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(choice.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  DialogOwner owner{dialog};
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // The root becomes a shortcut and the starting folder. It is set before the initial folder, so
  // that an initial folder, when given, decides what is shown first.
  if (!choice.root_folder.empty()) {
    gtk_file_chooser_add_shortcut_folder(chooser, choice.root_folder.c_str(), nullptr);
    gtk_file_chooser_set_current_folder(chooser, choice.root_folder.c_str());
  }
  // The current folder is selected inside its parent, as the desktop's choosers show a choice.
  if (!choice.initial_folder.empty()) gtk_file_chooser_set_filename(chooser, choice.initial_folder.c_str());
  if (!run_modal(dialog, m_parent(), GTK_RESPONSE_ACCEPT)) return std::nullopt;
  return chosen_path(dialog);
}

}  // namespace quillet::dialogs
