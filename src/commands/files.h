// The file commands: whole-file text read and write, existence and removal.
#pragma once

#include "commands/command.h"

#include <string>

namespace marlune {

CommandResult read_text_file(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& contents);
CommandResult file_exists(const std::string& path);
CommandResult delete_file(const std::string& path);

}  // namespace marlune
