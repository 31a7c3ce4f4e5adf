// The file commands: whole-file text read and write, existence and removal.
#pragma once

#include "commands/command.h"

#include <cstddef>
#include <string>
#include <variant>

namespace marlune {

CommandResult read_text_file(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& contents);
CommandResult file_exists(const std::string& path);
CommandResult delete_file(const std::string& path);

// The largest text read_text_file answers, as a file and as the answer's JSON text: a
// document the pages open holds at most 192 Mi UTF-16 units, and each of those takes at
// most three bytes either way, except a control character, which the answer spells as
// six ("\u0000"). Past that the page refuses the text anyway, after the answer has held
// its web process, and with it every window, for a long time.
inline constexpr std::size_t kMostTextFileBytes = std::size_t(576) << 20;
inline constexpr const char* kTooLargeToReadError = "file too large to open as text: more than 576 MiB";
inline constexpr const char* kTooLargeEscapedError =
    "file too large to open as text: more than 576 MiB once its control characters are escaped";

// What a whole-file read answers for a device, a pipe or a socket: such a "file" can
// block until a writer comes, or never end.
inline constexpr const char* kNotRegularFileError = "not a regular file: a device, pipe or socket cannot be read";

// Opens `path` for a whole-file read when it names a regular file, never blocking on
// the way (a pipe without a writer). Answers the open descriptor, or the error text:
// a folder answers the system's own "Is a directory" text.
std::variant<int, std::string> open_regular_file(const std::string& path);

}  // namespace marlune
