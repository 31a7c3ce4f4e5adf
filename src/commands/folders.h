// The user's standard folders and the product folder.
#pragma once

#include "commands/command.h"

namespace marlune {

CommandResult user_directories();
CommandResult default_documents_dir();
CommandResult quick_search_index();

}  // namespace marlune
