// Folder listings as DirectoryEntry rows.
#pragma once

#include "commands/command.h"

#include <string>

namespace marlune {

CommandResult list_directory(const std::string& path);

}  // namespace marlune
