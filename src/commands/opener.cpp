#include "commands/opener.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace marlune {

namespace {

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Matched by hand: a backtracking regular expression recurses once per character and
// overflows the stack on an address of some ten thousand characters.
bool is_openable_address(std::string_view target) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://", "https://"};
  for (std::string_view scheme : kSchemes) {
    if (!target.starts_with(scheme)) continue;
    std::string_view rest = target.substr(scheme.size());
    // One word character, then any character but a line end (more word characters included).
    if (rest.size() >= 2 && is_word(rest[0]) && rest[1] != '\n' && rest[1] != '\r') return true;
  }
  return false;
}

std::variant<OpenTarget, std::string> open_target_of(const std::string& target) {
  if (is_openable_address(target)) return OpenTarget{OpenTarget::Kind::Address, target};
  // A path that cannot be looked at (a loop of links, a name too long, no permission)
  // is not one that exists; the throwing form of exists() would end the program.
  std::error_code error;
  if (std::filesystem::path(target).is_absolute() && std::filesystem::exists(target, error))
    return OpenTarget{OpenTarget::Kind::LocalPath, target};
  return "Not allowed to open path " + target;
}

}  // namespace marlune
