// write_text_file (temporary file, fsync, rename over the target) of 1 MB and 20 MB,
// against a plain write of the same bytes over the same file (open with truncation,
// write, close), and against that plain write followed by fsync.
#include "commands/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Taken by value so that sorting leaves the caller's samples in order. The vector must not be
// empty; the odd run counts used here give one middle sample.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename F>
double time_ms(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void plain_write(const std::string& path, const std::string& bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so each pass continues from where the last one ended.
  // An error or a zero result ends the loop instead of repeating forever.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  if (sync) ::fsync(fd);
  ::close(fd);
}

void run(const std::string& folder, std::size_t size, int runs) {
  std::string text;
  // Whole 45-byte lines are appended until the size is reached, then the excess is cut: for
  // 1,000,000 bytes, 22,223 lines make 1,000,035 and 35 are dropped. The cut falls before the
  // two-byte letter, so the text stays valid UTF-8.
  text.reserve(size);
  while (text.size() < size) text += "{\"type\":\"paragraph\",\"text\":\"Caf\xC3\xA9 au lait\"},\n";
  text.resize(size);
  const std::string ours_path = folder + "/atomic.wydoc";
  const std::string plain_path = folder + "/plain.wydoc";
  // Both files exist before timing starts, so the samples measure replacing a file, not creating
  // one.
  marlune::write_text_file(ours_path, text);
  plain_write(plain_path, text, false);

  std::vector<double> ours, plain, plain_sync;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(time_ms([&] { marlune::write_text_file(ours_path, text); }));
    plain.push_back(time_ms([&] { plain_write(plain_path, text, false); }));
    plain_sync.push_back(time_ms([&] { plain_write(plain_path, text, true); }));
  }
  std::printf("write_text_file %5.1f MB: %8.2f ms   plain write: %8.2f ms (ratio %.2f)   "
              "plain write + fsync: %8.2f ms (ratio %.2f)\n",
              double(size) / 1e6, median(ours), median(plain), median(ours) / median(plain), median(plain_sync),
              median(ours) / median(plain_sync));
}

}  // namespace

int main() {
  // mkdtemp writes the real name over the X's in place, so the string cannot be const.
  std::string folder = (std::filesystem::temp_directory_path() / "marlune-bench-write-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  run(folder, 1'000'000, 21);
  run(folder, 20'000'000, 9);
  std::error_code ignored;
  // With an error code this overload reports a failed removal without throwing.
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
