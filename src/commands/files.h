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

// The largest file read_text_file answers: far beyond any document the editors hold
// (a body's text, images and all), well within what a page's string can take.
inline constexpr std::size_t kMostTextFileBytes = std::size_t(256) << 20;
inline constexpr const char* kTooLargeToReadError = "file too large to open as text: more than 256 MiB";

// What a whole-file read answers for a device, a pipe or a socket: such a "file" can
// block until a writer comes, or never end.
inline constexpr const char* kNotRegularFileError = "not a regular file: a device, pipe or socket cannot be read";

// Opens `path` for a whole-file read when it names a regular file, never blocking on
// the way (a pipe without a writer). Answers the open descriptor, or the error text:
// a folder answers the system's own "Is a directory" text.
std::variant<int, std::string> open_regular_file(const std::string& path);

}  // namespace marlune
