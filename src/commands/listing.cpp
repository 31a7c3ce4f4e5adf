#include "commands/listing.h"

#include "commands/os_error.h"
#include "commands/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace marlune {
namespace {

struct Row {
  std::string name;
  std::string sort_key;  // the lower-cased name
  bool is_dir;
  std::uint64_t size;
  std::uint64_t modified;
  const char* kind;
};

// What a file is to the suite, by the exact, case-sensitive text after its last ".".
const char* kind_of_file(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "other";
  const std::string_view ext = name.substr(dot + 1);
  if (ext == "wydoc") return "lettra";
  if (ext == "wysheet") return "tallix";
  if (ext == "wypres") return "ravelle";
  if (ext == "wynote") return "note";
  return "other";
}

template <typename Members>
void reserve_members(Members& members, std::size_t n) {
  if constexpr (requires { members.reserve(n); }) members.reserve(n);
}

// One row object with its members in declaration order.
Json row_json(const std::string& folder, bool add_separator, Row& row) {
  Json object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  reserve_members(members, 6);
  std::string path;
  path.reserve(folder.size() + 1 + row.name.size());
  path.append(folder);
  if (add_separator) path.push_back('/');
  path.append(row.name);
  members.emplace("name", std::move(row.name));
  members.emplace("path", std::move(path));
  members.emplace("is_dir", row.is_dir);
  members.emplace("size", row.size);
  members.emplace("modified", row.modified);
  members.emplace("kind", row.kind);
  return object;
}

}  // namespace

CommandResult list_directory(const std::string& path) {
  if (has_nul(path)) return CommandResult::fail(kNulInPathError);
  // An empty path never means the current folder.
  if (path.empty()) return CommandResult::fail(os_error_text(ENOENT));

  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return CommandResult::fail(os_error_text(errno));
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int e = errno;
    ::close(fd);
    return CommandResult::fail(os_error_text(e));
  }

  std::vector<Row> rows;
  // A failed step of the enumeration ends it, rather than asking again without end.
  while (const dirent* entry = ::readdir(dir)) {
    const char* raw = entry->d_name;
    if (raw[0] == '.') continue;  // ".", ".." and every dot-name
    // A name that is not UTF-8 cannot reach the page and come back as the same bytes:
    // a repaired path would open nothing, or another file that bears the repaired name.
    if (!is_valid_utf8(raw)) continue;
    struct stat st;
    // The entry's own data: a link is described by itself, not by its target.
    if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone, or unreadable
    Row row;
    row.name = raw;
    row.is_dir = S_ISDIR(st.st_mode);
    row.size = row.is_dir ? 0 : std::uint64_t(st.st_size);
    row.modified = st.st_mtim.tv_sec < 0 ? 0 : std::uint64_t(st.st_mtim.tv_sec);
    row.kind = row.is_dir ? "folder" : kind_of_file(row.name);
    rows.push_back(std::move(row));
  }
  ::closedir(dir);

  // Folders first, then by the lower-cased names as code points; a stable sort keeps
  // names that lower-case alike in the order the folder gave them.
  for (Row& row : rows) row.sort_key = unicode_lower(row.name);
  std::vector<Row*> order(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) order[i] = &rows[i];
  std::stable_sort(order.begin(), order.end(), [](const Row* a, const Row* b) {
    if (a->is_dir != b->is_dir) return a->is_dir;
    return a->sort_key < b->sort_key;
  });

  const bool add_separator = !path.ends_with('/');
  Json answer = Json::array();
  auto& items = answer.get_ref<Json::array_t&>();
  items.reserve(order.size());
  for (Row* row : order) items.push_back(row_json(path, add_separator, *row));
  return CommandResult::ok(std::move(answer));
}

}  // namespace marlune
