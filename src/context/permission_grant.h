// The access list the bridge checks every framework command against. The program's
// own seventeen commands are outside it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlune {

// A glob over a whole label: "*" any run of characters, "?" one character.
class GlobPattern {
 public:
  explicit GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}
  bool matches(std::string_view text) const;
  const std::string& text() const { return pattern_; }

 private:
  std::string pattern_;
};

enum class GrantContext { Local, Remote };

struct GrantEntry {
  GrantContext context = GrantContext::Local;
  std::optional<GlobPattern> remote_url;  // for a remote entry only
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  std::optional<std::uint64_t> scope;
};

struct GrantScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// Where a call comes from: one of our own pages (local), or a remote page's address.
struct CallOrigin {
  bool local = true;
  std::string url;
};

struct PermissionGrant {
  // Built with the program's grant: 142 keys, each admitted from our own pages in any
  // window, and the file-system service's empty global scope.
  PermissionGrant();

  std::map<std::string, std::vector<GrantEntry>, std::less<>> allowed;
  std::map<std::string, std::vector<GrantEntry>, std::less<>> denied;
  std::map<std::uint64_t, GrantScope> command_scopes;
  std::map<std::string, GrantScope, std::less<>> global_scopes;
  bool own_commands_checked = false;

  // The entries that admit the call; empty means refused.
  std::vector<const GrantEntry*> check(std::string_view key, std::string_view window, std::string_view webview,
                                       const CallOrigin& origin) const;
};

// What a refused caller receives.
std::string not_allowed_by_grant(std::string_view key);

}  // namespace marlune
