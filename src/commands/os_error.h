// Error texts of failed system calls, in the one form the pages see:
// the system's message, then " (os error N)".
#pragma once

#include <string>
#include <string_view>

namespace marlune {

std::string os_error_text(int code);

// The text for a path that holds a NUL byte: the system would read such a path
// only up to the NUL, so it is refused instead of being cut short.
inline constexpr const char* kNulInPathError = "path contains a NUL byte";

inline bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace marlune
