// Upload of a 50 MB file to the stand-in backend: cloud_upload_file against `curl -F`
// posting the same file to the same stand-in, alternating, in one run. Each upload runs
// in a child process of its own, so its wall time and peak memory (ru_maxrss) are its own.
#include "account/cloud_upload.h"
#include "context/deployment.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// 52,428,800 bytes, a multiple of 8, so the fill by 8-byte words below reaches the last byte.
constexpr std::size_t kFileBytes = 50u << 20;
constexpr int kRounds = 9;

// ok means a normal exit with status 0; Linux gives ru_maxrss in kilobytes.
struct Run {
  double ms;
  long max_rss_kb;
  bool ok;
};

// The empty POSTFIELDS makes this a POST without a body. The call blocks until the transfer ends,
// so a reset is over before the next child starts.
std::string post_control(const std::string& url) {
  std::string out;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
  // needs. Returning the full size tells curl that the data was taken; another count would abort
  // the transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(d, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return out;
}

template <typename F>
Run in_child(F&& body) {
  // The time covers fork, body and exit, for both contenders alike. The child leaves through
  // _exit, so it neither runs the parent's exit handlers nor flushes a copy of its buffered
  // output.
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return {ms, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // The stand-in backend, ended when its input closes.
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) return 1;
  const pid_t stand_in = ::fork();
  if (stand_in == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    const std::string script = std::string(MARLUNE_SOURCE_DIR) + "/e2e/stand-ins/backend.mjs";
    ::execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Reading byte by byte waits for the first line and takes nothing after it. If the child dies
  // first, end of file ends the loop.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  // With exceptions off, an empty or malformed line gives a discarded value, which the is_object
  // test catches.
  const auto info = nlohmann::json::parse(line, nullptr, false);
  if (!info.is_object()) {
    std::fprintf(stderr, "the stand-in backend did not start\n");
    return 1;
  }
  const std::string url = info["url"], control = info["control"];

  const auto folder = std::filesystem::temp_directory_path() / ("marlune-bench-upload-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "big.bin").string();
  {
    // The enclosing block frees this buffer before the measured children are forked, so they do
    // not inherit it.
    std::string bytes(kFileBytes, '\0');
    // The fixed seed gives the same bytes in every run.
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const auto v = random();
      std::memcpy(bytes.data() + i, &v, 8);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

  marlune::account::BackendSettings settings;
  settings.api_url = url;
  settings.project_id = std::string(marlune::deployment::kBackendProjectId);
  settings.allow_http = true;
  const std::string project = "X-Appwrite-Project: " + settings.project_id;

  std::vector<double> ours_ms, curl_ms, ours_rss, curl_rss, idle_rss;
  bool all_ok = true;
  for (int round = 0; round < kRounds; ++round) {
    post_control(control + "/reset");
    // The child's own footprint before any upload, for what the upload adds.
    const Run idle = in_child([] { return true; });
    const Run ours = in_child([&] {
      // The exit status is all that returns from the child, so the result is reduced to a bool.
      return marlune::account::cloud_upload_file(settings, "good-token", "u-1001", path).is_ok();
    });
    post_control(control + "/reset");
    // exec replaces the child with curl, so wait4 reports on curl itself; -f makes HTTP errors a
    // nonzero exit.
    const Run theirs = in_child([&] {
      const std::string file = "file=@" + path;
      ::execlp("curl", "curl", "-s", "-o", "/dev/null", "-f", "-H", project.c_str(), "-H",
               "X-Appwrite-JWT: good-token", "-F", "fileId=big.bin", "-F", file.c_str(), "-F",
               "permissions[]=read(\"user:u-1001\")", (url + "/storage/buckets/hollin/files").c_str(),
               static_cast<char*>(nullptr));
      // Reached only when exec fails, which then counts as a failed upload.
      return false;
    });
    // One failure in any round marks the whole run, but the remaining rounds and the figures still
    // follow.
    all_ok = all_ok && ours.ok && theirs.ok;
    idle_rss.push_back(double(idle.max_rss_kb));
    ours_ms.push_back(ours.ms);
    curl_ms.push_back(theirs.ms);
    ours_rss.push_back(double(ours.max_rss_kb));
    curl_rss.push_back(double(theirs.max_rss_kb));
  }
  ::close(in[1]);
  ::waitpid(stand_in, nullptr, 0);
  std::filesystem::remove_all(folder);

  const double file_mb = double(kFileBytes) / (1 << 20);
  // Kilobytes over 1024 match the 2^20-byte unit of file_mb, so the two can be subtracted.
  const double ours_peak = median(ours_rss) / 1024, curl_peak = median(curl_rss) / 1024;
  std::printf("upload of a %.0f MB file to the stand-in backend, %d rounds alternating (medians)%s\n", file_mb,
              kRounds, all_ok ? "" : "  [SOME UPLOADS FAILED]");
  std::printf("  cloud_upload_file  %8.1f ms   peak %7.1f MB (process before the upload %5.1f MB)\n", median(ours_ms),
              ours_peak, median(idle_rss) / 1024);
  std::printf("  curl -F            %8.1f ms   peak %7.1f MB\n", median(curl_ms), curl_peak);
  // A peak of 70 MB with 10 MB idle and a 50 MB file leaves 10 MB. For curl, the idle figure is
  // not taken off, as it belongs to this program's process.
  std::printf("  time ratio %.2f (goal <= 1.2); memory ratio %.2f; beyond the file's own size: %.1f MB (curl %.1f MB)\n",
              median(ours_ms) / median(curl_ms), ours_peak / curl_peak,
              ours_peak - median(idle_rss) / 1024 - file_mb, curl_peak - file_mb);
  // The status reflects whether the uploads succeeded, not whether the time goal was met.
  return all_ok ? 0 : 1;
}
