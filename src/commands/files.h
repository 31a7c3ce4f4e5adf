// The file commands: whole-file text read and write, existence and removal.
#pragma once

#include "commands/command.h"

#include <string>
#include <variant>

namespace marlune {

CommandResult read_text_file(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& contents);
CommandResult file_exists(const std::string& path);
CommandResult delete_file(const std::string& path);

// What a whole-file read answers for a device, a pipe or a socket: such a "file" can
// block until a writer comes, or never end.
inline constexpr const char* kNotRegularFileError = "not a regular file: a device, pipe or socket cannot be read";

// Opens `path` for a whole-file read when it names a regular file, never blocking on
// the way (a pipe without a writer). Answers the open descriptor, or the error text:
// a folder answers the system's own "Is a directory" text.
std::variant<int, std::string> open_regular_file(const std::string& path);

}  // namespace marlune
