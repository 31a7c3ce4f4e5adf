// The account token's one home: an item of the Secret Service (libsecret) with the
// app's own attributes. When no Secret Service takes it, the token is kept in this
// process's memory for this run only, and the caller is told so; it is never written
// to a file.
#pragma once

#include "commands/command.h"

#include <mutex>
#include <optional>
#include <string>

namespace marlune::account {

inline constexpr const char* kTokenInKeyring = "keyring";
inline constexpr const char* kTokenInMemory = "memory";

class TokenStore {
 public:
  // Answers where the token went: "keyring", or "memory" when the Secret Service failed.
  CommandResult store(const std::string& jwt);
  // Answers the token, or null when none is kept; an error text when the Secret Service
  // fails and nothing is kept in memory.
  CommandResult load();
  // Removes the token from both places; answers null, or the Secret Service's error text.
  CommandResult clear();

 private:
  std::mutex mutex_;
  std::optional<std::string> memory_;
};

}  // namespace marlune::account
