// The viewer's Common script object.
#include "core/objects/common_object.h"

namespace quillet::objects {
namespace {

using T = CommonObject;

// Gives page scripts four texts about the book, copied from its configuration by BookTextsFrom and
// read through the getters this table binds to script names and numbers.
constexpr MemberInfo kMembers[] = {
    Member<&T::StartFile>("StartFile", 205, MemberKind::Get),
    Member<&T::Author>("Author", 206, MemberKind::Get),
    Member<&T::Copyright>("Copyright", 207, MemberKind::Get),
    Member<&T::Name>("Name", 208, MemberKind::Get),
};

}  // namespace

BookTexts BookTextsFrom(const config::BookConfig& book) {
  // The values go in by position and must follow the field order of BookTexts.
  return BookTexts{book.common.start_file, book.common.author, book.common.copyright, book.common.ebook_name};
}

std::span<const MemberInfo> CommonObject::MemberTable() { return kMembers; }

}  // namespace quillet::objects
