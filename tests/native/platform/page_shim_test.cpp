/*
 * Loads the page shim library from the file descriptor that make_page_shim_file returns and calls
 * its madvise directly. The fixture opens the file, then the library, then the symbol, and
 * releases them in reverse. The cases compare the shim with the kernel's own madvise by counting
 * this process's mappings, and check that the file resists change and how the preload value is
 * built.
 */
#include "platform/page_shim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace marlune::platform {
extern const unsigned char kPageShim[];
extern const std::size_t kPageShimSize;

namespace {

// The kernel lists one mapping per line, so the line count shows whether a mapping was split.
std::size_t mapping_count() {
  std::ifstream maps("/proc/self/maps");
  std::size_t n = 0;
  for (std::string line; std::getline(maps, line);) ++n;
  return n;
}

using Madvise = int (*)(void*, std::size_t, int);

class PageShim : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = make_page_shim_file();
    ASSERT_GE(file_, 0);
    // RTLD_LOCAL keeps the library's madvise out of global symbol lookup, so ::madvise in these
    // cases still means the C library's.
    library_ = dlopen(("/proc/self/fd/" + std::to_string(file_)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    shim_ = reinterpret_cast<Madvise>(dlsym(library_, "madvise"));
    ASSERT_NE(shim_, nullptr);
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  }
  // googletest runs this even after a fatal failure in SetUp, hence the checks for what was never
  // opened.
  void TearDown() override {
    if (library_) dlclose(library_);
    if (file_ >= 0) close(file_);
  }
  // The caller unmaps the three pages.
  char* three_pages() {
    void* p = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(p, MAP_FAILED);
    return static_cast<char*>(p);
  }
  int file_ = -1;
  void* library_ = nullptr;
  Madvise shim_ = nullptr;
  std::size_t page_ = 4096;
};

TEST_F(PageShim, TheFileHoldsTheLibraryAndCannotChange) {
  // One byte more than the library's size, so a file that is too long is noticed too.
  std::vector<unsigned char> read(kPageShimSize + 1);
  EXPECT_EQ(pread(file_, read.data(), read.size(), 0), static_cast<ssize_t>(kPageShimSize));
  EXPECT_EQ(std::memcmp(read.data(), kPageShim, kPageShimSize), 0);
  const int writable = open(("/proc/self/fd/" + std::to_string(file_)).c_str(), O_WRONLY);
  if (writable >= 0) {
    EXPECT_EQ(write(writable, "x", 1), -1);
    EXPECT_EQ(errno, EPERM);
    close(writable);
  }
  EXPECT_NE(ftruncate(file_, 0), 0);
}

// A mark on part of a mapping splits it: the kernel's own behaviour, which the engine's
// allocator runs into its bound. The library's marks leave the mapping whole.
TEST_F(PageShim, DumpMarksLeaveTheMappingWhole) {
  char* direct = three_pages();
  const std::size_t before = mapping_count();
  ASSERT_EQ(::madvise(direct + page_, page_, MADV_DONTDUMP), 0);
  // Marking the middle page turns one mapping into three, which adds two lines.
  EXPECT_EQ(mapping_count(), before + 2);
  munmap(direct, 3 * page_);

  char* shimmed = three_pages();
  const std::size_t whole = mapping_count();
  EXPECT_EQ(shim_(shimmed + page_, page_, MADV_DONTDUMP), 0);
  EXPECT_EQ(shim_(shimmed + page_, page_, MADV_DODUMP), 0);
  EXPECT_EQ(mapping_count(), whole);
  munmap(shimmed, 3 * page_);
}

TEST_F(PageShim, OtherAdviceReachesTheKernel) {
  char* pages = three_pages();
  std::memset(pages, 7, 3 * page_);
  EXPECT_EQ(shim_(pages + page_, page_, MADV_DONTNEED), 0);
  EXPECT_EQ(pages[0], 7);
  EXPECT_EQ(pages[page_], 0);  // given back: it reads as new
  EXPECT_EQ(pages[2 * page_], 7);
  errno = 0;
  // Advice the kernel does not know must come back with its error and errno intact.
  EXPECT_EQ(shim_(pages, page_, 12345), -1);
  EXPECT_EQ(errno, EINVAL);
  munmap(pages, 3 * page_);
}

TEST(PageShimPreload, NamesTheLibraryFirst) {
  EXPECT_EQ(preload_with_shim(42, 7, std::nullopt), "/proc/42/fd/7");
  // An empty earlier value counts as unset and leaves no colon at the end.
  EXPECT_EQ(preload_with_shim(42, 7, std::string()), "/proc/42/fd/7");
  EXPECT_EQ(preload_with_shim(42, 7, std::string("/opt/lib/x.so")), "/proc/42/fd/7:/opt/lib/x.so");
}

}  // namespace
}  // namespace marlune::platform
