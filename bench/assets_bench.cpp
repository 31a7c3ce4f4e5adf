// How long a page waits for the script bundle (lookup plus decompression into a fresh
// buffer, as every request does), and how much the embedded front end weighs, next to
// the figures of the reference build.
#include "context/assets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The reference figures and the goal feed the printout alone: missing the goal prints NOT MET but
// leaves the exit status at 0.
constexpr std::size_t kReferenceBundleRaw = 725'399;
constexpr std::size_t kReferenceBundleCompressed = 205'625;
constexpr std::size_t kReferenceStylesheetRaw = 52'356;
constexpr std::size_t kReferenceStylesheetCompressed = 9'502;
constexpr std::size_t kReferenceTotalRaw = 1'214'476;
constexpr std::size_t kGoalTotalCompressed = 645'000;
// An odd count gives the median a single middle sample: index 150 of 301, with 150 on either side.
constexpr int kRuns = 301;

// A comma goes in where the digits still to come are a multiple of three: 9502 has four digits, so
// at i = 1 three remain and the result is "9,502". The test for i != 0 keeps 725399 from starting
// with a comma.
std::string grouped(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// An empty result means no match or several; callers cannot tell which.
std::optional<std::string> only_key(const marlune::EmbeddedAssets& assets, std::string_view extension) {
  std::optional<std::string> key;
  for (const auto& e : assets.entries()) {
    if (!e.path.starts_with("/assets/index-") || !e.path.ends_with(extension)) continue;
    if (key) return std::nullopt;  // more than one: no single entry to speak of
    key = std::string(e.path);
  }
  return key;
}

void size_row(const char* what, std::size_t raw, std::size_t compressed, std::size_t ref_raw,
              std::size_t ref_compressed) {
  std::printf("  %-12s raw %10s  compressed %10s   (reference %s / %s)\n", what, grouped(raw).c_str(),
              grouped(compressed).c_str(), grouped(ref_raw).c_str(), grouped(ref_compressed).c_str());
}

}  // namespace

int main() {
  const marlune::EmbeddedAssets assets = marlune::EmbeddedAssets::from_generated();

  std::printf("embedded assets\n");
  std::size_t total_raw = 0, total_compressed = 0;
  // This untimed pass also proves that each entry decompresses, which the unchecked dereference in
  // raw_size below relies on.
  for (const auto& e : assets.entries()) {
    const auto bytes = assets.get(e.path);
    if (!bytes) {
      std::fprintf(stderr, "assets_bench: %.*s does not decompress\n", int(e.path.size()), e.path.data());
      return 1;
    }
    total_raw += bytes->size();
    total_compressed += e.compressed.size();
    std::printf("  %-36.*s raw %10s  compressed %10s\n", int(e.path.size()), e.path.data(),
                grouped(bytes->size()).c_str(), grouped(e.compressed.size()).c_str());
  }

  // The script is required because the timing below serves it; a build without a single stylesheet
  // still gets a row saying so.
  const auto bundle = only_key(assets, ".js");
  if (!bundle) {
    std::fprintf(stderr, "assets_bench: no single entry script under /assets/\n");
    return 1;
  }
  const auto stylesheet = only_key(assets, ".css");

  std::printf("\nbundle and stylesheet against the reference build\n");
  auto raw_size = [&](const std::string& key) { return assets.get(key)->size(); };
  auto compressed_size = [&](const std::string& key) {
    for (const auto& e : assets.entries())
      if (e.path == key) return e.compressed.size();
    // Spelled as size_t because both returns must have the same type for the lambda's return type
    // to be deduced.
    return std::size_t{0};
  };
  size_row("bundle", raw_size(*bundle), compressed_size(*bundle), kReferenceBundleRaw, kReferenceBundleCompressed);
  if (stylesheet) {
    size_row("stylesheet", raw_size(*stylesheet), compressed_size(*stylesheet), kReferenceStylesheetRaw,
             kReferenceStylesheetCompressed);
  } else {
    std::printf("  %-12s none in this build   (reference %s / %s)\n", "stylesheet",
                grouped(kReferenceStylesheetRaw).c_str(), grouped(kReferenceStylesheetCompressed).c_str());
  }
  std::printf("  %-12s raw %10s  compressed %10s   (reference raw %s)\n", "all assets", grouped(total_raw).c_str(),
              grouped(total_compressed).c_str(), grouped(kReferenceTotalRaw).c_str());
  // The subtraction is unsigned, so it is done only when the total is below the goal: 600,000
  // prints "met" with 45,000 to spare, while exactly 645,000 prints NOT MET.
  std::printf("  goal: compressed total below %s bytes: %s (%s bytes to spare)\n", grouped(kGoalTotalCompressed).c_str(),
              total_compressed < kGoalTotalCompressed ? "met" : "NOT MET",
              total_compressed < kGoalTotalCompressed ? grouped(kGoalTotalCompressed - total_compressed).c_str() : "no");

  // One request for the bundle: normalise the path, look it up, decompress into a new buffer.
  std::vector<double> micros;
  micros.reserve(kRuns);
  std::size_t served_bytes = 0;
  // 311 passes, of which the first 10 are dropped, leaving kRuns samples.
  for (int i = 0; i < kRuns + 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto served = assets.serve(*bundle);
    // The clock stops before the check and the bookkeeping, and the served buffer is freed at the
    // end of the pass, so neither is in the figure.
    const auto end = std::chrono::steady_clock::now();
    if (!served) {
      std::fprintf(stderr, "assets_bench: the bundle was not served\n");
      return 1;
    }
    served_bytes = served->bytes.size();
    if (i >= 10) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());  // 10 warm-ups
  }
  std::sort(micros.begin(), micros.end());
  // The percentiles below are read from the sorted samples by index too: 30 for p10 and 270 for
  // p90.
  const double median = micros[micros.size() / 2];
  std::printf("\nserving the bundle (%s bytes), %d runs\n", grouped(served_bytes).c_str(), kRuns);
  // Bytes per microsecond equal millions of bytes per second, so the rate needs no factor: 725,399
  // bytes in 2,000 microseconds is 363 MB/s. Dividing by 1000 turns microseconds into
  // milliseconds.
  std::printf("  median %.3f ms   p10 %.3f ms   p90 %.3f ms   (%.0f MB/s decompressed)\n", median / 1000,
              micros[micros.size() / 10] / 1000, micros[micros.size() * 9 / 10] / 1000, served_bytes / median);
  return 0;
}
