/*
 * Looks up the container in a program file and opens the archive only when that container is
 * sound. A failed lookup is returned as an error; later trouble becomes a state of the Book.
 */
#include "core/archive/book.h"

#include <utility>

namespace quillet::archive {

Result<Book> OpenBook(const std::string& path, ContainerCheck check) {
  auto container = FindContainer(path, check);
  if (!container) return container.error();
  Book book;
  // Set before the switch so that damaged and unreadable books carry it too.
  book.trailer_offset = container->trailer_offset;
  switch (container->state) {
    case ContainerState::None: book.state = BookState::NoContainer; return book;
    case ContainerState::Damaged:
      book.state = BookState::DamagedContainer;
      book.damage = make_error(ErrorCode::Corrupt, container->damage, path);
      return book;
    case ContainerState::Sound: break;
  }
  auto archive = ArchiveReader::OpenRead(path, container->archive_start());
  if (!archive) {
    book.state = BookState::UnreadableArchive;
    book.damage = archive.error();
    return book;
  }
  book.state = BookState::Opened;
  book.archive = std::move(*archive);
  return book;
}

}  // namespace quillet::archive
