// list_directory on folders of 10,000 and 50,000 files, against a plain program that
// does the least the same answer needs: readdir, fstatat per entry, sort by name.
// Goal: at most 1.5 times the plain program's time.
#include "commands/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.5;
constexpr int kRuns = 15;

using Clock = std::chrono::steady_clock;

struct PlainRow {
  std::string name;
  bool is_dir;
  off_t size;
  time_t modified;
};

// The plain baseline: one pass over the folder, one fstatat per entry, one sort.
std::size_t plain_listing(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = ::fdopendir(fd);
  std::vector<PlainRow> rows;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    rows.push_back({e->d_name, S_ISDIR(st.st_mode), st.st_size, st.st_mtim.tv_sec});
  }
  ::closedir(dir);
  std::sort(rows.begin(), rows.end(), [](const PlainRow& a, const PlainRow& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    return a.name < b.name;
  });
  return rows.size();
}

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

// Names as a user's folder has them: mixed case, blanks, a few non-ASCII letters,
// the suite's extensions, and a folder now and then.
void fill(const std::string& folder, int count) {
  static const char* kStems[] = {"Report", "notes", "Budget 2026", "\xC3\xA9t\xC3\xA9", "Plan", "draft", "Q3 Deck"};
  static const char* kExts[] = {".wydoc", ".wysheet", ".wypres", ".wynote", ".txt", ".png", ""};
  for (int i = 0; i < count; ++i) {
    const std::string name = std::string(kStems[i % 7]) + " " + std::to_string(i * 7919 % 1000003) + kExts[i % 7];
    const std::string path = folder + "/" + name;
    if (i % 50 == 0) {
      ::mkdir(path.c_str(), 0755);
    } else {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (i % 3 == 0) (void)!::write(fd, "{}", 2);
      ::close(fd);
    }
  }
}

bool run(int count) {
  std::string folder = (std::filesystem::temp_directory_path() / "marlune-bench-list-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return false;
  fill(folder, count);

  // Warm the caches, then alternate the two so both see the same machine state.
  std::size_t listed = marlune::list_directory(folder).value().size();
  plain_listing(folder);
  std::vector<double> ours, plain, serialise;
  for (int i = 0; i < kRuns; ++i) {
    marlune::CommandResult r = marlune::CommandResult::fail("");
    ours.push_back(time_ms([&] { r = marlune::list_directory(folder); }));
    serialise.push_back(time_ms([&] { listed = r.value().dump().size(); }));
    plain.push_back(time_ms([&] { plain_listing(folder); }));
  }
  const double ratio = median(ours) / median(plain);
  std::printf("list_directory, %6d files: %8.2f ms   plain readdir+fstatat+sort: %8.2f ms   ratio %.2f (goal <= %.1f) %s\n",
              count, median(ours), median(plain), ratio, kGoal, ratio <= kGoal ? "ok" : "OVER");
  std::printf("    answer serialised to JSON afterwards: %.2f ms (%zu bytes)\n", median(serialise), listed);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ratio <= kGoal;
}

}  // namespace

int main() {
  bool ok = true;
  for (int count : {10'000, 50'000}) ok = run(count) && ok;
  return ok ? 0 : 1;
}
