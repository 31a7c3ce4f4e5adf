#include "commands/folders.h"

#include "commands/text.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

namespace marlune {
namespace {

constexpr const char* kProductFolder = "Pelmora Marlune";

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// $HOME, or the account's home when it is unset.
std::string home_path() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

bool is_folder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user-dirs.dirs file: lines XDG_<NAME>_DIR="$HOME/sub" or XDG_<NAME>_DIR="/abs",
// with backslash escapes inside the quotes. Other lines are ignored; a later line
// for the same name wins.
std::map<std::string, std::string> read_user_dirs(const std::string& home) {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    if (home.empty()) return {};
    config = home + "/.config";
  }
  std::ifstream file(config + "/user-dirs.dirs");
  std::map<std::string, std::string> dirs;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.starts_with("XDG_")) continue;
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = rest.substr(4, eq - 4);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    if (!key.ends_with("_DIR") || key.size() == 4) continue;
    key.remove_suffix(4);
    rest.remove_prefix(eq + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.starts_with('"')) continue;
    rest.remove_prefix(1);

    std::string value;
    if (rest.starts_with("$HOME")) {
      rest.remove_prefix(5);
      if (!rest.empty() && rest.front() != '/' && rest.front() != '"') continue;  // $HOMEX is no expansion
      if (home.empty()) continue;
      value = home;
    } else if (!rest.starts_with('/')) {
      continue;  // only $HOME-relative or absolute paths are allowed
    }
    bool closed = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '"') {
        closed = true;
        break;
      }
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      value.push_back(rest[i]);
    }
    if (!closed) continue;
    // "$HOME/" names the home folder itself.
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    dirs[std::string(key)] = value;
  }
  return dirs;
}

struct Folders {
  std::string home;
  std::map<std::string, std::string> dirs;

  static Folders read() {
    Folders f;
    f.home = home_path();
    f.dirs = read_user_dirs(f.home);
    return f;
  }

  // A folder that is not configured, or missing on disk, does not resolve.
  std::string resolve(const std::string& name) const {
    auto it = dirs.find(name);
    return it != dirs.end() && is_folder(it->second) ? it->second : std::string();
  }

  std::string resolved_home() const { return is_folder(home) ? home : std::string(); }
};

// Answered paths are texts the page can hold: a byte that is not UTF-8 becomes U+FFFD,
// as in the names of a listing.
std::string answered(const std::string& path) { return to_valid_utf8(path); }

std::string product_folder(const std::string& base) {
  return base + (base.ends_with('/') ? "" : "/") + kProductFolder;
}

// Missing ancestors too; a folder that exists already (made by anyone) is fine, and
// a failure is left for the first read or write under it to report.
void create_folder(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
}

}  // namespace

CommandResult user_directories() {
  const Folders folders = Folders::read();
  const std::string documents = folders.resolve("DOCUMENTS");
  std::string marlune;
  if (!documents.empty()) {
    marlune = product_folder(documents);
    create_folder(marlune);
  }
  // Members in ascending key order, however the JSON object keeps them.
  Json answer = Json::object();
  answer["desktop"] = answered(folders.resolve("DESKTOP"));
  answer["documents"] = answered(documents);
  answer["downloads"] = answered(folders.resolve("DOWNLOAD"));
  answer["home"] = answered(folders.resolved_home());
  answer["marlune"] = answered(marlune);
  answer["pictures"] = answered(folders.resolve("PICTURES"));
  answer["videos"] = answered(folders.resolve("VIDEOS"));
  return CommandResult::ok(std::move(answer));
}

CommandResult default_documents_dir() {
  const Folders folders = Folders::read();
  std::string base = folders.resolve("DOCUMENTS");
  if (base.empty()) base = folders.resolved_home();
  if (base.empty()) return CommandResult::fail("unknown path");
  const std::string path = product_folder(base);
  create_folder(path);
  return CommandResult::ok(answered(path));
}

CommandResult quick_search_index() { return CommandResult::ok(Json::array()); }

}  // namespace marlune
