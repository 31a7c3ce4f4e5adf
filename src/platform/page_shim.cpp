#include "platform/page_shim.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace marlune::platform {

// The library's bytes, embedded at build time (cmake/page_shim.cmake).
extern const unsigned char kPageShim[];
extern const std::size_t kPageShimSize;

namespace {
std::optional<PreloadBefore> g_before;
}  // namespace

int make_page_shim_file() {
  const int fd = ::memfd_create("marlune-page-shim", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < kPageShimSize) {
    const ssize_t n = ::write(fd, kPageShim + done, kPageShimSize - done);
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // Sealed: nothing, not even this process, can change what the web processes load.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string preload_with_shim(int pid, int file, const std::optional<std::string>& earlier) {
  std::string value = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(file);
  if (earlier && !earlier->empty()) value += ":" + *earlier;
  return value;
}

bool load_page_shim() {
  if (g_before) return true;
  // The file stays open for the program's life: each web process, the engine's relaunches
  // included, opens it by this process's descriptor, which it does not inherit.
  const int file = make_page_shim_file();
  if (file < 0) {
    std::perror("marlune: the web processes start without the allocator fix");
    return false;
  }
  const char* earlier = std::getenv("LD_PRELOAD");
  PreloadBefore before{earlier ? std::optional<std::string>(earlier) : std::nullopt};
  if (::setenv("LD_PRELOAD", preload_with_shim(::getpid(), file, before.value).c_str(), 1) != 0) {
    ::close(file);
    return false;
  }
  g_before = std::move(before);
  return true;
}

std::optional<PreloadBefore> preload_before_shim() { return g_before; }

}  // namespace marlune::platform
