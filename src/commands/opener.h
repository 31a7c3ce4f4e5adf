// What the opener may hand to the system's default handler: web, mail and telephone
// addresses, and local paths that exist. Display-free; the platform launches it.
#pragma once

#include <string>
#include <variant>

namespace marlune {

struct OpenTarget {
  enum class Kind { Address, LocalPath };
  Kind kind;
  std::string text;  // the address as given, or the absolute path
};

// The target of `plugin:shell|open`, or the refusal text "Not allowed to open path <path>".
std::variant<OpenTarget, std::string> open_target_of(const std::string& target);

// "mailto:", "tel:", "http://" or "https://", a word character, then at least one more
// character that does not end a line.
bool is_openable_address(std::string_view target);

}  // namespace marlune
