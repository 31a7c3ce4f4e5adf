#include "commands/atomic_file.h"

#include "commands/os_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

namespace marlune {
namespace {

// Keeps the temporary name within the 255-byte limit of a file name. The name starts
// with "." so that listings never show it.
std::string temp_stem(std::string_view file_name) { return "." + std::string(file_name.substr(0, 200)) + "."; }

std::string temp_suffix() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
  return text;
}

bool is_temp_of(std::string_view name, std::string_view stem) {
  constexpr std::size_t kHex = 16;
  if (name.size() != stem.size() + kHex + 4 || !name.starts_with(stem) || !name.ends_with(".tmp")) return false;
  for (char c : name.substr(stem.size(), kHex))
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::mutex g_hook_mutex;
std::function<void(const std::string&)> g_before_sync;

void before_sync(const std::string& target) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(g_hook_mutex);
    hook = g_before_sync;
  }
  if (hook) hook(target);
}

ReplaceError os_failure(ReplaceStep step, int code) { return {step, code, os_error_text(code)}; }

}  // namespace

void set_before_sync_hook(std::function<void(const std::string& target)> hook) {
  std::lock_guard lock(g_hook_mutex);
  g_before_sync = std::move(hook);
}

std::optional<std::string> write_all(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t chunk = std::min<std::size_t>(data.size() - done, std::size_t(1) << 30);
    const ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error_text(errno);
    }
    if (n == 0) return std::string(kShortWriteError);
    done += std::size_t(n);
  }
  return std::nullopt;
}

// A live writer holds an flock on its temporary file for as long as it writes, and the
// kernel drops that lock when the writer dies: a temporary file that can be locked is
// a killed write's.
void remove_stale_temps(const std::string& folder, std::string_view file_name) {
  const std::string stem = temp_stem(file_name);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_of(entry->d_name, stem)) continue;
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      (void)::unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

std::optional<ReplaceError> replace_file(const std::string& target, std::string_view contents,
                                         const struct stat* old, mode_t create_mode) {
  const std::size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  remove_stale_temps(prefix, base);
  const std::string stem = prefix + temp_stem(base);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = stem + temp_suffix() + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, create_mode);
    if (fd < 0 && errno != EEXIST) break;
    if (fd < 0) continue;
    // Held until the file is closed, so no other write takes it for a stale one. A
    // sweep may have removed the name between the open and the lock: take another.
    struct stat st {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
  }
  if (fd < 0) return os_failure(ReplaceStep::create_temp, errno);

  auto discard = [&](ReplaceError error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };
  if (old) {
    // Owner first: changing it may clear the set-id bits that the mode then restores.
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) (void)::fchown(fd, old->st_uid, old->st_gid);
    (void)::fchmod(fd, old->st_mode & 07777);
  }
  if (auto error = write_all(fd, contents)) return discard({ReplaceStep::write, 0, *error});
  before_sync(target);
  if (::fsync(fd) != 0) return discard(os_failure(ReplaceStep::sync, errno));
  // The close's own failure: a delayed write error, for one.
  const int closed = ::close(std::exchange(fd, -1));
  if (closed != 0) return discard(os_failure(ReplaceStep::sync, errno));
  if (::rename(temp.c_str(), target.c_str()) != 0) return discard(os_failure(ReplaceStep::rename, errno));
  sync_folder(prefix.empty() ? std::string(".") : prefix);
  return std::nullopt;
}

}  // namespace marlune
