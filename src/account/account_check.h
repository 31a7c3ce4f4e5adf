// validate_jwt: whose token the user holds, asked of the backend.
#pragma once

#include "account/backend.h"
#include "commands/command.h"

#include <string>

namespace marlune::account {

// Answers {email, id, name} (in that order) of the account the token belongs to,
// or the error text. The token never appears in an error text.
CommandResult validate_jwt(const BackendSettings& settings, const std::string& jwt);

}  // namespace marlune::account
