/*
 * Gives the quilletc commands their shared groundwork: reading arguments, reporting errors,
 * opening a book and finding the program's own folder. Failures are printed to stderr here, at the
 * point where they are found, and the caller gets an exit code, a null pointer or nullopt to pass
 * on. A command therefore returns its exit code without printing again.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "apps/quilletc/commands.h"
#include "core/archive/book.h"
#include "core/text/utf8.h"

namespace quillet::cli {

// Makes text from paths and books printable on one line without steering the terminal. Each byte
// of a control character or of undecodable input becomes a hex escape: ESC turns into "\x1b", a
// newline into "\x0a", and U+0085 into "\xc2\x85". Other characters are copied byte for byte.
std::string terminal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const text::Utf8Step step = text::decode_utf8(text, at);
    const char32_t c = step.code_point;
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == text::kInvalidUtf8;
    for (size_t i = at; i < at + step.length; ++i) {
      if (!control) {
        out += text[i];
        continue;
      }
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += escaped;
    }
    at += step.length;
  }
  return out;
}

// The first occurrence wins when an option is repeated: "--output a --output b" gives "a".
std::optional<std::string> ParsedArgs::option(std::string_view name) const {
  for (const auto& [key, value] : options)
    if (key == name) return value;
  return std::nullopt;
}

// Options and positional arguments may come in any order, and a lone "-" counts as positional. An
// option takes the next argument as its value even if that starts with a dash. Help does not end
// the parsing, so a bad option beside it still gives nullopt, with the usage text already printed.
std::optional<ParsedArgs> parse_args(const Args& args, const std::vector<std::string_view>& with_value,
                                     std::string_view usage) {
  ParsedArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      bool known = false;
      for (auto name : with_value) known = known || arg == name;
      if (!known || i + 1 >= args.size()) {
        usage_error(usage);
        return std::nullopt;
      }
      parsed.options.emplace_back(arg, args[++i]);
      continue;
    }
    parsed.positional.push_back(arg);
  }
  return parsed;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quilletc: %s\n", terminal_text(message).c_str());
  return kExitFailure;
}

int fail(const Error& error) { return fail(error.describe()); }

int usage_error(std::string_view usage) {
  std::fprintf(stderr, "%.*s", static_cast<int>(usage.size()), usage.data());
  return kExitUsage;
}

std::unique_ptr<archive::ArchiveReader> open_book(const std::string& path, archive::ContainerCheck check) {
  auto book = archive::OpenBook(path, check);
  if (!book) {
    fail(book.error());
    return nullptr;
  }
  switch (book->state) {
    case archive::BookState::NoContainer:
      fail(path + ": no book container: This is an eBook Quillet Stub file.");
      return nullptr;
    case archive::BookState::DamagedContainer:
      fail(path + ": damaged book container: Exe file is corrupt!");
      return nullptr;
    case archive::BookState::UnreadableArchive: fail(book->damage); return nullptr;
    case archive::BookState::Opened: break;
  }
  // A container that opened can still hold an archive that is not usable, so its own status is
  // checked before the reader is handed out.
  if (book->archive->Status() != archive::ArchiveStatus::Ok) {
    fail(path + ": the container holds no archive of a known version");
    return nullptr;
  }
  return std::move(book->archive);
}

// The link names the running executable itself, whatever the current folder or argv[0]. If it
// cannot be read, the current folder stands in.
std::string program_dir() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

}  // namespace quillet::cli
