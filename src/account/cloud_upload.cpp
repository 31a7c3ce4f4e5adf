#include "account/cloud_upload.h"

#include "commands/os_error.h"
#include "commands/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace marlune::account {

namespace {

bool ascii_alnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string boundary() {
  std::random_device device;
  std::mt19937_64 random((std::uint64_t(device()) << 32) ^ device());
  std::string out;
  char group[17];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(group, sizeof group, "%016llx", static_cast<unsigned long long>(random()));
    if (i) out += '-';
    out += group;
  }
  return out;
}

// A quoted parameter value as a multipart reader takes it back: a double quote and a
// backslash each escaped with a backslash. A header line cannot hold control
// characters even escaped, so those (CR and LF among them) are percent-encoded.
std::string quoted_value(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void add_part(std::string& body, const std::string& boundary, std::string_view disposition, std::string_view content) {
  body += "--" + boundary + "\r\nContent-Disposition: form-data; " + std::string(disposition) + "\r\n\r\n";
  body += content;
  body += "\r\n";
}

// The open file to upload, or the text of why it cannot be read.
struct OpenFile {
  int fd = -1;
  std::uint64_t size = 0;
  std::string error;
};

OpenFile open_file(const std::string& path) {
  if (has_nul(path)) return {-1, 0, std::string(kNulInPathError)};
  // Non-blocking open: a FIFO in a folder listing must not hang the upload. A link is
  // not followed: it may lead out of the folder being synced, to a private key say.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    const int e = errno;
    struct stat st {};
    if (e == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return {-1, 0, "a symbolic link is not uploaded"};
    return {-1, 0, os_error_text(e)};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return {-1, 0, os_error_text(e)};
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {-1, 0, os_error_text(EISDIR)};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return {-1, 0, "not a regular file"};
  }
  return {fd, std::uint64_t(st.st_size), {}};
}

// The upload form as it is sent: the parts before the file's bytes, the bytes read
// from the open file at their offset, then the parts after. Only a buffer's worth of
// the file is in memory at a time. The file's length is the one it had when opened.
class FileForm final : public BodySource {
 public:
  FileForm(std::string head, OpenFile file, std::string tail)
      : head_(std::move(head)), fd_(file.fd), file_size_(file.size), tail_(std::move(tail)) {}
  ~FileForm() override { ::close(fd_); }
  FileForm(const FileForm&) = delete;
  FileForm& operator=(const FileForm&) = delete;

  std::uint64_t size() const override { return head_.size() + file_size_ + tail_.size(); }

  std::int64_t read_at(std::uint64_t offset, char* out, std::size_t room) override {
    if (offset < head_.size()) return copy(head_, offset, out, room);
    offset -= head_.size();
    if (offset >= file_size_) return copy(tail_, offset - file_size_, out, room);
    const std::size_t want = std::size_t(std::min<std::uint64_t>(room, file_size_ - offset));
    for (;;) {
      const ssize_t n = ::pread(fd_, out, want, off_t(offset));
      if (n > 0) return n;
      if (n < 0 && errno == EINTR) continue;
      error_ = n < 0 ? os_error_text(errno) : std::string("the file became shorter while it was sent");
      return -1;
    }
  }

  // Why the file could not be read while it was sent; empty when it could.
  const std::string& error() const { return error_; }

 private:
  static std::int64_t copy(const std::string& from, std::uint64_t offset, char* out, std::size_t room) {
    if (offset >= from.size()) return 0;
    const std::size_t n = std::min<std::size_t>(room, from.size() - std::size_t(offset));
    std::memcpy(out, from.data() + offset, n);
    return std::int64_t(n);
  }

  std::string head_;
  int fd_;
  std::uint64_t file_size_;
  std::string tail_;
  std::string error_;
};

std::string permission(std::string_view role, const std::string& user_id) {
  return std::string(role) + "(\"user:" + user_id + "\")";
}

}  // namespace

std::string make_file_id(std::string_view name) {
  const std::string valid = to_valid_utf8(name);
  std::string id;
  for (std::size_t i = 0; i < valid.size();) {
    const auto b = static_cast<unsigned char>(valid[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const bool kept = len == 1 && (ascii_alnum(b) || b == '-' || b == '.' || b == '_');
    id += kept ? char(b) : '-';
    i += len;
  }
  std::size_t first = 0;
  while (first < id.size() && !ascii_alnum(static_cast<unsigned char>(id[first]))) ++first;
  id = id.substr(first, 36);
  return id.empty() ? "f" : id;
}

std::string upload_file_name(std::string_view path) {
  std::string_view rest = path;
  for (;;) {
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const auto cut = rest.find_last_of('/');
    const std::string_view last = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    if (last == ".") {  // "a/." names "a"
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
      if (rest.empty()) return "file";
      continue;
    }
    if (last.empty() || last == "..") return "file";
    return to_valid_utf8(last);
  }
}

CommandResult cloud_upload_file(const BackendSettings& settings, const std::string& jwt, const std::string& user_id,
                                const std::string& path) {
  const std::string file_name = upload_file_name(path);
  const std::string file_id = make_file_id(file_name);
  const std::string mark = boundary();

  OpenFile file = open_file(path);
  if (file.fd < 0) return CommandResult::fail("Can't read " + path + ": " + file.error);
  std::string head;
  add_part(head, mark, "name=\"fileId\"", file_id);
  head += "--" + mark + "\r\nContent-Disposition: form-data; name=\"file\"; filename=" + quoted_value(file_name) + "\r\n\r\n";
  std::string tail = "\r\n";
  add_part(tail, mark, "name=\"permissions[]\"", permission("read", user_id));
  add_part(tail, mark, "name=\"permissions[]\"", permission("update", user_id));
  add_part(tail, mark, "name=\"permissions[]\"", permission("delete", user_id));
  tail += "--" + mark + "--\r\n";
  FileForm form(std::move(head), file, std::move(tail));

  const std::string token = trim_unicode_space(jwt);
  const std::vector<std::string> form_headers = {"Content-Type: multipart/form-data; boundary=" + mark,
                                                 "Content-Length: " + std::to_string(form.size())};
  BackendClient client(settings);
  Outcome outcome = client.send(Method::Post, "/storage/buckets/hollin/files", token, form_headers, &form);
  // The earlier copy goes only when the backend says the id is taken, so a refused
  // upload never leaves the bucket without the file.
  if (auto* answer = std::get_if<Answer>(&outcome); answer && answer->status == 409 && form.error().empty()) {
    client.send(Method::Delete, "/storage/buckets/hollin/files/" + file_id, token);
    outcome = client.send(Method::Post, "/storage/buckets/hollin/files", token, form_headers, &form);
  }
  if (!form.error().empty()) return CommandResult::fail("Can't read " + path + ": " + form.error());
  if (auto* none = std::get_if<NoAnswer>(&outcome)) return CommandResult::fail("Upload failed: " + none->description);

  const auto& answer = std::get<Answer>(outcome);
  Json parsed = answer.complete ? parse_bounded_json(answer.body) : Json::object();
  if (parsed.is_discarded()) parsed = Json::object();
  if (answer.status < 200 || answer.status > 299)
    return CommandResult::fail(refusal_text(answer.status, answer.complete ? answer.body : "", "upload rejected"));
  if (parsed.is_object()) {
    auto it = parsed.find("$id");
    if (it != parsed.end() && it->is_string()) return CommandResult::ok(it->get<std::string>());
  }
  return CommandResult::ok(file_id);
}

}  // namespace marlune::account
