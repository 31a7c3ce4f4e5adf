/*
 * Stores, looks up and removes one token through blocking libsecret calls that share a schema and
 * "app" attribute, which is how load and clear find the item store wrote. The mutex guards only
 * the in-memory fallback and is not held during those calls, so a slow service keeps no thread
 * waiting on it. A lookup that fails or finds nothing falls back to memory.
 */
#include "account/token_store.h"

#include <libsecret/secret.h>

namespace marlune::account {

namespace {

constexpr const char* kApp = "app.pelmora.marlune";

const SecretSchema* token_schema() {
  // Static, because callers get its address; the null name ends the attribute list.
  static const SecretSchema schema = {
      "app.pelmora.marlune.AccountToken",
      SECRET_SCHEMA_NONE,
      {{"app", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The Secret Service's message; it never holds the secret.
std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "the secret store failed";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

CommandResult TokenStore::store(const std::string& jwt) {
  // The secret store keeps C strings: a NUL would cut the token short unnoticed.
  if (jwt.find('\0') != std::string::npos) return CommandResult::fail("the token holds a NUL byte");
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(token_schema(), SECRET_COLLECTION_DEFAULT, "Marlune account",
                                                     jwt.c_str(), nullptr, &error, "app", kApp, nullptr);
  std::lock_guard lock(mutex_);
  if (stored && !error) {
    // Drops any earlier fallback copy, so a later failed lookup cannot bring back an older token.
    memory_.reset();
    return CommandResult::ok(kTokenInKeyring);
  }
  if (error) g_error_free(error);
  memory_ = jwt;
  return CommandResult::ok(kTokenInMemory);
}

CommandResult TokenStore::load() {
  GError* error = nullptr;
  gchar* token = secret_password_lookup_sync(token_schema(), nullptr, &error, "app", kApp, nullptr);
  std::lock_guard lock(mutex_);
  if (error) {
    const std::string text = take_error(error);
    if (token) secret_password_free(token);
    if (memory_) return CommandResult::ok(*memory_);
    return CommandResult::fail(text);
  }
  // Null without an error means no matching item, which is not a failure: with memory empty too,
  // the answer is a successful null.
  if (!token) return memory_ ? CommandResult::ok(*memory_) : CommandResult::ok(nullptr);
  std::string value(token);
  secret_password_free(token);
  return CommandResult::ok(std::move(value));
}

CommandResult TokenStore::clear() {
  {
    // Memory is emptied first, so it is gone even when the service call below fails.
    std::lock_guard lock(mutex_);
    memory_.reset();
  }
  GError* error = nullptr;
  secret_password_clear_sync(token_schema(), nullptr, &error, "app", kApp, nullptr);
  if (error) return CommandResult::fail(take_error(error));
  return CommandResult::ok(nullptr);
}

}  // namespace marlune::account
