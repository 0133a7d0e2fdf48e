// The compiler's control-bar object: the project's button flags for template previews.
#include "core/objects/compiler/control_bar_object.h"

namespace quillet::compiler_objects {
namespace {

using T = ControlBarObject;
using scripting::Member;
constexpr auto kGet = scripting::MemberKind::Get;
constexpr auto kMethod = scripting::MemberKind::Method;

// The compiler's older list (its ids as they were), then the book's names it lacked, with ids of
// their own.
// clang-format off
constexpr scripting::MemberInfo kMembers[] = {
    Member<&T::Nothing>("TextToSpeechPlay", 201, kMethod),
    Member<&T::Nothing>("HomepageExec", 202, kMethod),
    Member<&T::Nothing>("ReviewsExec", 203, kMethod),
    Member<&T::Nothing>("ContactExec", 204, kMethod),
    Member<&T::Nothing>("QuilletExec", 214, kMethod),
    Member<&T::Nothing>("BackExec", 215, kMethod),
    Member<&T::Nothing>("ForwardExec", 216, kMethod),
    Member<&T::Nothing>("SearchOpen", 217, kMethod),
    Member<&T::Nothing>("PrintExec", 218, kMethod),
    Member<&T::Nothing>("SearchClose", 219, kMethod),
    Member<&T::BackVisible>("BackVisible", 220, kGet),
    Member<&T::ForwardVisible>("ForwardVisible", 210, kGet),
    Member<&T::LeftPanelVisible>("ContentsVisible", 221, kGet),
    Member<&T::SearchVisible>("SearchVisible", 222, kGet),
    Member<&T::PrintVisible>("PrintVisible", 223, kGet),
    Member<&T::TextToSpeechVisible>("TextToSpeechVisible", 224, kGet),
    Member<&T::HomepageVisible>("HomepageVisible", 225, kGet),
    Member<&T::ReviewsVisible>("ReviewsVisible", 226, kGet),
    Member<&T::ContactVisible>("ContactVisible", 227, kGet),
    Member<&T::QuilletVisible>("QuilletVisible", 228, kGet),
    Member<&T::Nothing>("ContentsOpen", 205, kMethod),
    Member<&T::Nothing>("ContentsClose", 206, kMethod),
    Member<&T::SAPIAvailable>("SAPIAvailable", 207, kGet),
    Member<&T::Nothing>("TextToSpeechStop", 208, kMethod),
    Member<&T::False>("ContentsIsOpen", 209, kGet),
    Member<&T::False>("SearchIsOpen", 211, kGet),
    Member<&T::BookmarkCount>("BookmarkCount", 230, kGet),
    Member<&T::BookmarkTitle>("BookmarkTitle", 231, kMethod),
    Member<&T::BookmarkLocation>("BookmarkLocation", 232, kMethod),
    Member<&T::BookmarkShownIndex>("BookmarkShownIndex", 233, kGet),
    Member<&T::BookmarkAdd>("BookmarkAdd", 234, kMethod),
    Member<&T::BookmarkIndexed>("BookmarkRemove", 235, kMethod),
    Member<&T::BookmarkIndexed>("BookmarkOpen", 236, kMethod),
    Member<&T::BookmarksMenu>("BookmarksMenu", 237, kMethod),
    Member<&T::Nothing>("SearchFocus", 238, kMethod),
    Member<&T::LeftPanelVisible>("LeftPanelVisible", 239, kGet),
    Member<&T::Nothing>("LeftPanelOpen", 240, kMethod),
    Member<&T::Nothing>("LeftPanelClose", 241, kMethod),
    Member<&T::False>("LeftPanelIsOpen", 242, kGet),
};
// clang-format on

}  // namespace

std::span<const scripting::MemberInfo> ControlBarObject::MemberTable() { return kMembers; }

// A preview shows no page of a book, so there is nothing to bookmark, as a book says for a page
// it cannot keep.
Result<int32_t> ControlBarObject::BookmarkAdd() {
  return make_error(ErrorCode::Unsupported, "The preview shows no page of the book to bookmark.");
}

Status ControlBarObject::BookmarkIndexed(int32_t idx) {
  return make_error(ErrorCode::Invalid, "There is no bookmark " + std::to_string(idx) + ".");
}

}  // namespace quillet::compiler_objects
