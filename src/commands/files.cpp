#include "commands/files.h"

#include "commands/atomic_file.h"
#include "commands/os_error.h"
#include "commands/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace marlune {
namespace {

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

CommandResult write_in_place(const std::string& path, const std::string& contents) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) return fail_os(errno);
  if (auto error = write_all(fd.get(), contents)) return CommandResult::fail(*error);
  if (const int e = fd.close()) return fail_os(e);
  return CommandResult::ok();
}

// Replaces the target atomically (see replace_file). A file we may write in a folder
// we may not, or in a sticky folder that refuses to replace another user's file, is
// written in place rather than refused.
CommandResult replace_atomically(const std::string& target, const std::string& contents,
                                 const struct stat* old) {
  if (target.ends_with('/')) return write_in_place(target, contents);  // "dir/": the system's own error
  const auto error = replace_file(target, contents, old);
  if (!error) return CommandResult::ok();
  const bool refused = error->code == EACCES || error->code == EPERM;
  if (old && refused && (error->step == ReplaceStep::create_temp || error->step == ReplaceStep::rename))
    return write_in_place(target, contents);
  return CommandResult::fail(error->text);
}

// The length of `text` as a JSON string's content: a quote, a backslash and \b \f \n \r
// \t take two bytes, any other control character six, everything else itself.
std::size_t escaped_length(std::string_view text) {
  std::size_t length = text.size();
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\f' || byte == '\n' || byte == '\r' || byte == '\t')
      length += 1;
    else if (byte < 0x20)
      length += 5;
  }
  return length;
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
  if (::fstat(fd.get(), &st) == 0) {
    if (std::uint64_t(st.st_size) > kMostTextFileBytes) return CommandResult::fail(kTooLargeToReadError);
    capacity = std::max<std::size_t>(std::size_t(st.st_size) + 1, 4096);
  }
  std::string data(capacity, '\0');
  std::size_t length = 0;
  for (;;) {
    // A file that grows while it is read is held to the same bound.
    if (length > kMostTextFileBytes) return CommandResult::fail(kTooLargeToReadError);
    if (length == data.size()) data.resize(std::min<std::size_t>(data.size() * 2, kMostTextFileBytes + 1));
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
  if (escaped_length(data) > kMostTextFileBytes) return CommandResult::fail(kTooLargeEscapedError);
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
