// The token store against a real Secret Service: the ctest entry account.secret_store
// runs these inside dbus-run-session with an unlocked gnome-keyring
// (MARLUNE_TEST_SECRET_SERVICE=keyring); account.no_secret_service runs them with the
// session bus pointing nowhere (MARLUNE_TEST_SECRET_SERVICE=none). Anywhere else they
// are skipped, so they never touch a developer's own keyring.
#include "account/token_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace marlune::account {
namespace {

std::string mode() {
  const char* value = std::getenv("MARLUNE_TEST_SECRET_SERVICE");
  return value ? value : "";
}
bool secret_service_expected() { return mode() == "keyring"; }

std::string secret_tool_lookup() {
  std::string out;
  if (FILE* pipe = ::popen("secret-tool lookup app app.pelmora.marlune 2>/dev/null", "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

TEST(TokenStore, KeepsTheTokenInTheSecretServiceOrSaysItCouldNot) {
  if (mode() != "keyring" && mode() != "none") GTEST_SKIP() << "run by account.secret_store and account.no_secret_service";
  TokenStore store;
  const CommandResult stored = store.store("tok\u00e9n-1");
  ASSERT_TRUE(stored.is_ok()) << stored.error();
  EXPECT_EQ(stored.value(), secret_service_expected() ? kTokenInKeyring : kTokenInMemory);
  if (secret_service_expected()) {
    EXPECT_EQ(secret_tool_lookup(), "tok\u00e9n-1");
  }

  EXPECT_EQ(store.load().value(), "tok\u00e9n-1");
  // Another process of the program (a restart) finds it only in the Secret Service.
  TokenStore restarted;
  if (secret_service_expected()) {
    EXPECT_EQ(restarted.load().value(), "tok\u00e9n-1");
  } else {
    EXPECT_FALSE(restarted.load().is_ok() && !restarted.load().value().is_null());
  }

  // Linking again replaces the one item.
  ASSERT_TRUE(store.store("second").is_ok());
  EXPECT_EQ(store.load().value(), "second");

  const CommandResult cleared = store.clear();
  if (secret_service_expected()) {
    EXPECT_TRUE(cleared.is_ok()) << cleared.error();
    EXPECT_EQ(secret_tool_lookup(), "");
    EXPECT_TRUE(store.load().value().is_null());
  } else {
    EXPECT_FALSE(cleared.is_ok());
    EXPECT_FALSE(store.load().is_ok());  // nothing in memory, no service to ask
  }
}

TEST(TokenStore, RefusesATokenItWouldCutShort) {
  TokenStore store;
  EXPECT_EQ(store.store(std::string("ab\0cd", 5)).error(), "the token holds a NUL byte");
}

}  // namespace
}  // namespace marlune::account
