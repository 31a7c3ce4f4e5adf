/*
 * Keeps the dialogs' type tables and turns a picture file into a data URL. image_data_url opens
 * the path through open_regular_file, reads to the end into memory, then joins the MIME type taken
 * from the path with the base64 text of the bytes. Once opened, the descriptor belongs to
 * image_data_url, and both its later returns close it.
 */
#include "commands/pickers.h"

#include "commands/files.h"
#include "commands/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace marlune {

const std::vector<FileType>& open_files_types() {
  static const std::vector<FileType> kTypes = {
      {"Documents", {"txt", "md", "html", "docx", "pdf"}},
      {"Spreadsheets", {"csv", "xlsx", "xls"}},
      {"Presentations", {"pptx", "ppt"}},
      {"Images", {"png", "jpg", "jpeg", "webp", "gif"}},
      {"All files", {"*"}},
  };
  return kTypes;
}

const std::vector<FileType>& image_types() {
  static const std::vector<FileType> kTypes = {{"Images", {"png", "jpg", "jpeg", "webp", "gif", "svg"}}};
  return kTypes;
}

std::string image_mime_type(std::string_view path) {
  // The search covers the whole path: "a.b/c" yields "b/c", which matches no type and gets the
  // generic one.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
  });
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"webp", "image/webp"}, {"gif", "image/gif"},  {"svg", "image/svg+xml"}};
  for (auto [name, mime] : kTypes)
    if (ext == name) return std::string(mime);
  return "application/octet-stream";
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The uint8_t casts keep bytes from 0x80 up from sign-extending into their neighbours' bits.
    // "Man" packs to 0x4D616E, read out as 19, 22, 5, 46: "TWFu".
    const unsigned v = unsigned(std::uint8_t(bytes[i])) << 16 | unsigned(std::uint8_t(bytes[i + 1])) << 8 |
                       unsigned(std::uint8_t(bytes[i + 2]));
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  // Zero, one or two bytes remain; "M" ends as "TQ==" and "Ma" as "TWE=".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = unsigned(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= unsigned(std::uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

CommandResult image_data_url(const std::string& path) {
  auto opened = open_regular_file(path);
  if (auto* error = std::get_if<std::string>(&opened)) return CommandResult::fail(*error);
  const int fd = std::get<int>(opened);
  std::string data;
  struct stat st;
  // The size is only a hint for the allocation; the loop reads until read() returns 0.
  if (::fstat(fd, &st) == 0) data.reserve(std::size_t(st.st_size) + 1);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close() may overwrite errno.
      const int e = errno;
      ::close(fd);
      return CommandResult::fail(os_error_text(e));
    }
    if (n == 0) break;
    data.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return CommandResult::ok("data:" + image_mime_type(path) + ";base64," + base64_encode(data));
}

}  // namespace marlune
