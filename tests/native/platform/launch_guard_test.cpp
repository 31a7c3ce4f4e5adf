// The program's recvmsg (src/launch_guard.cpp, linked into this test as into the
// program): the engine's read of a helper's pid survives a helper that ended first, and
// every other read is the C library's.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <optional>
#include <utility>

namespace {

struct Pair {
  int ours = -1, helper = -1;
  explicit Pair(bool passes_credentials, int type = SOCK_SEQPACKET) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds), 0);
    ours = fds[0];
    helper = fds[1];
    int on = passes_credentials ? 1 : 0;
    EXPECT_EQ(::setsockopt(ours, SOL_SOCKET, SO_PASSCRED, &on, sizeof on), 0);
  }
  ~Pair() {
    ::close(ours);
    if (helper >= 0) ::close(helper);
  }
  void helper_ends() { ::close(std::exchange(helper, -1)); }
  void helper_says_who_it_is() {
    char byte = 0;
    struct iovec iov = {&byte, 1};
    struct msghdr message = {};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    ASSERT_EQ(::sendmsg(helper, &message, 0), 1);
  }
};

struct Got {
  ssize_t bytes;
  std::optional<pid_t> pid;  // from SCM_CREDENTIALS
};

// A read shaped as the engine's pid read when `iov_len` is 1 and `control` the room
// for one set of credentials.
Got read_from(int fd, std::size_t iov_len, std::size_t control) {
  char buffer[8] = {};
  alignas(struct cmsghdr) char room[256];
  struct iovec iov = {buffer, iov_len};
  struct msghdr message = {};
  message.msg_iov = &iov;
  message.msg_iovlen = 1;
  message.msg_control = room;
  message.msg_controllen = control;
  Got got{::recvmsg(fd, &message, 0), std::nullopt};
  if (got.bytes < 0) return got;
  for (struct cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
        header->cmsg_len == CMSG_LEN(sizeof(struct ucred))) {
      struct ucred credentials;
      std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
      got.pid = credentials.pid;
    }
  }
  return got;
}

const std::size_t kOneCredentials = CMSG_SPACE(sizeof(struct ucred));

TEST(LaunchGuard, AHelperThatEndedBeforeSayingWhoItIsReadsAsAPidNoProcessHas) {
  Pair pair(true);
  pair.helper_ends();
  const Got got = read_from(pair.ours, 1, kOneCredentials);
  EXPECT_EQ(got.bytes, 1);
  ASSERT_TRUE(got.pid.has_value());
  EXPECT_EQ(*got.pid, INT_MAX);
}

TEST(LaunchGuard, AHelperThatSaidWhoItIsReadsAsItself) {
  Pair pair(true);
  pair.helper_says_who_it_is();
  const Got got = read_from(pair.ours, 1, kOneCredentials);
  EXPECT_EQ(got.bytes, 1);
  EXPECT_EQ(got.pid, ::getpid());
}

TEST(LaunchGuard, EveryOtherEndOfAStreamReadsAsTheEnd) {
  const struct {
    const char* label;
    bool passes_credentials;
    std::size_t iov_len, control;
  } cases[] = {
      {"no credentials asked for", false, 1, kOneCredentials},
      {"more than one byte wanted", true, 2, kOneCredentials},
      {"room for more than credentials", true, 1, 256},
      {"no room for credentials", true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Pair pair(c.passes_credentials);
    pair.helper_ends();
    const Got got = read_from(pair.ours, c.iov_len, c.control);
    EXPECT_EQ(got.bytes, 0);
    EXPECT_FALSE(got.pid.has_value());
  }
}

// An ended stream reads as its end, with the credentials the kernel hands back with it,
// never as a made-up helper: only a packet socket reads as nothing at all.
TEST(LaunchGuard, AStreamThatEndedReadsAsItsEnd) {
  Pair pair(true, SOCK_STREAM);
  pair.helper_ends();
  const Got got = read_from(pair.ours, 1, kOneCredentials);
  EXPECT_EQ(got.bytes, 0);
  EXPECT_NE(got.pid, std::optional<pid_t>(INT_MAX));
}

}  // namespace
