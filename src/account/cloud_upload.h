// cloud_upload_file: one local file copied into the "hollin" bucket of the backend.
#pragma once

#include "account/backend.h"
#include "commands/command.h"

#include <string>
#include <string_view>

namespace marlune::account {

// The stored file's id, made from the file name alone: ASCII letters, digits, "-", "."
// and "_" kept, every other character one "-", leading non-alphanumerics dropped, at
// most 36 characters, "f" when nothing is left.
std::string make_file_id(std::string_view file_name);

// The last component of `path`, as valid UTF-8; "file" when there is none. Only "/"
// separates: a backslash is an ordinary character in a file name here.
std::string upload_file_name(std::string_view path);

// Answers the id the backend stored the file under, or the error text.
CommandResult cloud_upload_file(const BackendSettings& settings, const std::string& jwt, const std::string& user_id,
                                const std::string& path);

}  // namespace marlune::account
