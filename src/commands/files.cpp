#include "commands/files.h"

#include "commands/os_error.h"
#include "commands/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

namespace marlune {
namespace {

constexpr const char* kShortWrite = "failed to write whole buffer";

CommandResult fail_os(int code) { return CommandResult::fail(os_error_text(code)); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the close's own failure (a delayed write error, for one).
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Every byte, going on after partial writes and interrupted calls. Answers the
// error text, or nothing when all was written.
std::optional<std::string> write_all(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t chunk = std::min<std::size_t>(data.size() - done, std::size_t(1) << 30);
    const ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error_text(errno);
    }
    if (n == 0) return std::string(kShortWrite);
    done += std::size_t(n);
  }
  return std::nullopt;
}

CommandResult write_in_place(const std::string& path, const std::string& contents) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) return fail_os(errno);
  if (auto error = write_all(fd.get(), contents)) return CommandResult::fail(*error);
  if (const int e = fd.close()) return fail_os(e);
  return CommandResult::ok();
}

std::string temp_suffix() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
  return text;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool is_temp_of(std::string_view name, std::string_view stem) {
  constexpr std::size_t kHex = 16;
  if (name.size() != stem.size() + kHex + 4 || !name.starts_with(stem) || !name.ends_with(".tmp")) return false;
  for (char c : name.substr(stem.size(), kHex))
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

// Removes the temporary files of one target that no writer holds: what a killed
// write left behind. A live writer holds an flock on its temporary file for as
// long as it writes, and the kernel drops that lock when the writer dies.
void remove_stale_temps(const std::string& folder, std::string_view stem) {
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

// Writes a temporary file next to `target`, flushes it to disk and renames it over
// the target, so that a crash at any moment leaves either the old or the new file
// whole. The temporary name starts with "." so that listings never show it.
CommandResult replace_atomically(const std::string& target, const std::string& contents,
                                 const struct stat* old) {
  const std::size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) return write_in_place(target, contents);  // "dir/": the system's own error

  // Keep the temporary name within the 255-byte limit of a file name.
  const std::string stem_name = "." + base.substr(0, 200) + ".";
  const std::string stem = prefix + stem_name;
  remove_stale_temps(prefix, stem_name);
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temp = stem + temp_suffix() + ".tmp";
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (raw < 0 && errno != EEXIST) break;
    if (raw < 0) continue;
    // Held until the file is closed, so no other write takes it for a stale one. A
    // sweep may have removed the name between the open and the lock: take another.
    struct stat st {};
    if (::flock(raw, LOCK_EX) != 0 || ::fstat(raw, &st) != 0 || st.st_nlink == 0) {
      ::close(raw);
      raw = -1;
      errno = EEXIST;
    }
  }
  if (raw < 0) {
    const int e = errno;
    // A file we may write in a folder we may not: write it in place rather than refuse.
    if (old && (e == EACCES || e == EPERM)) return write_in_place(target, contents);
    return fail_os(e);
  }
  Fd fd(raw);
  auto discard = [&](CommandResult result) {
    ::unlink(temp.c_str());
    return result;
  };

  if (old) {
    // Owner first: changing it may clear the set-id bits that the mode then restores.
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
      (void)::fchown(fd.get(), old->st_uid, old->st_gid);
    (void)::fchmod(fd.get(), old->st_mode & 07777);
  }
  if (auto error = write_all(fd.get(), contents)) return discard(CommandResult::fail(*error));
  if (::fsync(fd.get()) != 0) return discard(fail_os(errno));
  if (const int e = fd.close()) return discard(fail_os(e));
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    // A sticky folder refuses to replace another user's file that we may still write.
    if (old && (e == EACCES || e == EPERM)) return write_in_place(target, contents);
    return fail_os(e);
  }
  sync_folder(prefix.empty() ? std::string(".") : prefix);
  return CommandResult::ok();
}

}  // namespace

std::variant<int, std::string> open_regular_file(const std::string& path) {
  if (has_nul(path)) return std::string(kNulInPathError);
  // Non-blocking, so that opening a pipe does not wait for a writer to appear.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return os_error_text(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return os_error_text(e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? os_error_text(EISDIR) : std::string(kNotRegularFileError);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

CommandResult read_text_file(const std::string& path) {
  auto opened = open_regular_file(path);
  if (auto* error = std::get_if<std::string>(&opened)) return CommandResult::fail(*error);
  Fd fd(std::get<int>(opened));

  // One spare byte past the known size lets the read that sees the end fit.
  std::size_t capacity = 64 * 1024;
  struct stat st;
  if (::fstat(fd.get(), &st) == 0)
    capacity = std::max<std::size_t>(std::size_t(st.st_size) + 1, 4096);
  std::string data(capacity, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length == data.size()) data.resize(data.size() * 2);
    const ssize_t n = ::read(fd.get(), data.data() + length, data.size() - length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_os(errno);
    }
    if (n == 0) break;
    length += std::size_t(n);
  }
  data.resize(length);
  if (!is_valid_utf8(data)) return CommandResult::fail("stream did not contain valid UTF-8");
  return CommandResult::ok(std::move(data));
}

CommandResult write_text_file(const std::string& path, const std::string& contents) {
  if (has_nul(path)) return CommandResult::fail(kNulInPathError);
  if (path.empty()) return fail_os(ENOENT);

  // Missing folders above the file; a failure here shows in the write itself.
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);

  std::string target = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail_os(errno);
    return replace_atomically(target, contents, nullptr);
  }
  if (S_ISLNK(st.st_mode)) {
    // Replace the file the link points at, not the link. A dangling link names
    // no content yet: writing through it creates its target.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real || ::stat(real, &st) != 0) {
      std::free(real);
      return write_in_place(path, contents);
    }
    target = real;
    std::free(real);
  }
  if (S_ISDIR(st.st_mode)) return fail_os(EISDIR);
  // Devices, pipes and sockets are written to, never replaced by a file.
  if (!S_ISREG(st.st_mode)) return write_in_place(target, contents);
  // The old file must be writable for us, as a write in place would need it to be.
  // Asked without opening it, so that folder watchers see no write of the old file.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail_os(errno);
  return replace_atomically(target, contents, &st);
}

CommandResult file_exists(const std::string& path) {
  if (has_nul(path)) return CommandResult::ok(false);
  struct stat st;
  return CommandResult::ok(::stat(path.c_str(), &st) == 0);
}

CommandResult delete_file(const std::string& path) {
  if (has_nul(path)) return CommandResult::ok();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return CommandResult::ok();
  // A link to a folder stays; a link to a file (or to nothing) is removed itself.
  struct stat target;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
    return CommandResult::ok();
  ::unlink(path.c_str());
  return CommandResult::ok();
}

}  // namespace marlune
