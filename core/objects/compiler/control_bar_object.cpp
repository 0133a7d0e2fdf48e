// The inert control-bar object of the compiler, with the member list templates expect there.
#include "core/objects/compiler/control_bar_object.h"

namespace quillet::compiler_objects {
namespace {

using T = ControlBarObject;
using scripting::Member;
constexpr auto kGet = scripting::MemberKind::Get;
constexpr auto kMethod = scripting::MemberKind::Method;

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
    Member<&T::False>("BackVisible", 220, kGet),
    Member<&T::False>("ForwardVisible", 210, kGet),
    Member<&T::False>("ContentsVisible", 221, kGet),
    Member<&T::False>("SearchVisible", 222, kGet),
    Member<&T::False>("PrintVisible", 223, kGet),
    Member<&T::False>("TextToSpeechVisible", 224, kGet),
    Member<&T::False>("HomepageVisible", 225, kGet),
    Member<&T::False>("ReviewsVisible", 226, kGet),
    Member<&T::False>("ContactVisible", 227, kGet),
    Member<&T::False>("QuilletVisible", 228, kGet),
    Member<&T::Nothing>("ContentsOpen", 205, kMethod),
    Member<&T::Nothing>("ContentsClose", 206, kMethod),
    Member<&T::False>("SAPIAvailable", 207, kGet),
    Member<&T::Nothing>("TextToSpeechStop", 208, kMethod),
    Member<&T::False>("ContentsIsOpen", 209, kGet),
};
// clang-format on

}  // namespace

std::span<const scripting::MemberInfo> ControlBarObject::MemberTable() { return kMembers; }

}  // namespace quillet::compiler_objects
