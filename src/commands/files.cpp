#include "commands/files.h"
#include "commands/folders.h"
#include "commands/listing.h"

namespace marlune {

CommandResult read_text_file(const std::string&) { return CommandResult::fail("not available yet"); }
CommandResult write_text_file(const std::string&, const std::string&) { return CommandResult::fail("not available yet"); }
CommandResult file_exists(const std::string&) { return CommandResult::ok(false); }
CommandResult delete_file(const std::string&) { return CommandResult::ok(); }
CommandResult user_directories() { return CommandResult::fail("not available yet"); }
CommandResult default_documents_dir() { return CommandResult::fail("not available yet"); }
CommandResult quick_search_index() { return CommandResult::ok(Json::array()); }
CommandResult list_directory(const std::string&) { return CommandResult::fail("not available yet"); }

}  // namespace marlune
