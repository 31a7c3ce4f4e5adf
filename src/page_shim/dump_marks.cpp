// Loaded first into the engine's web processes (see src/platform/page_shim.cpp). The
// engine's allocator marks the memory it gives back to the system as left out of core
// dumps and marks it again when it takes it back; each mark on part of a mapping splits
// that mapping in the kernel. A page that makes and drops hundreds of megabytes gathers
// tens of thousands of them, and at the kernel's bound (vm.max_map_count, 65,530 on
// Debian) the mark fails with EAGAIN and the allocator retries it forever: the web
// process, which every window shares, stands still for good. Here the two marks are
// taken as done. All the kernel loses is leaving given-back pages out of a core dump,
// pages it holds no data for anyway; every other advice goes to the kernel as asked.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

extern "C" __attribute__((visibility("default"))) int madvise(void* addr, std::size_t length, int advice) {
  if (advice == MADV_DODUMP || advice == MADV_DONTDUMP) return 0;
  return static_cast<int>(syscall(SYS_madvise, addr, length, advice));
}
