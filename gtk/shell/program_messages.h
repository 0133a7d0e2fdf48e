// The product's window title and the two messages of a program whose sealed container is missing
// or damaged, shared by the book window and the compiler window.
#pragma once

namespace quillet::shell {

inline constexpr const char* kProductTitle = "eBook Quillet";
inline constexpr const char* kStubMessage = "This is an eBook Quillet Stub file.";
inline constexpr const char* kCorruptMessage = "Exe file is corrupt!";

enum class ContainerProblem { Missing, Damaged };

// Writes the message to stderr and shows it in a modal box titled kProductTitle; returns once
// the box is closed.
void ShowContainerMessage(ContainerProblem problem);

}  // namespace quillet::shell
