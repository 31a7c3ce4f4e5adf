// WebKitGTK 2.50 (2.50.6 here) learns the pid of each helper process it starts (web,
// network) from a one-byte message the helper sends, with its credentials, over a
// packet socket as soon as it runs (readPIDFromPeer). A helper that ends before it has
// sent it (killed, or out of memory, in its first milliseconds) leaves an empty read,
// and the engine then aborts the whole program (g_error "Unexpected short read from PID
// socket") instead of counting the helper as crashed: every window would go with it.
//
// This recvmsg is the program's own, so the engine's calls come here before the C
// library's. That one empty read is answered as a message from a pid no process can
// have: the launch goes on, the helper's connection is found closed at once, and the
// engine reports the ended process like any other, which the windows recover from.
// Every other call is the C library's, unchanged.
//
// No release is known to fix it; later engines drop the pid socket. The guard stands
// down from kFixedIn on, set to the first release series after the installed one:
// move it once a release is seen to carry the fix (e2e/launch-guard.test.mjs fails
// when the guard no longer sees the engine's read).
#include "launch_guard.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <tuple>

namespace {

constexpr std::tuple<unsigned, unsigned, unsigned> kFixedIn{2, 52, 0};

using Recvmsg = ssize_t (*)(int, struct msghdr*, int);

Recvmsg real_recvmsg() {
  static const Recvmsg real = reinterpret_cast<Recvmsg>(dlsym(RTLD_NEXT, "recvmsg"));
  return real;
}

// The engine as loaded, not as built against.
bool engine_needs_guard() {
  static const bool needs =
      std::tuple{webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version()} < kFixedIn;
  return needs;
}

bool has_pid_read_shape(const struct msghdr* message, int flags, std::size_t control_space) {
  return flags == 0 && message && message->msg_iovlen == 1 && message->msg_iov && message->msg_iov[0].iov_len == 1 &&
         message->msg_control && control_space == CMSG_SPACE(sizeof(struct ucred));
}

// The engine's read of a helper's pid, exactly: one byte, room for one set of
// credentials and nothing more, on a packet socket that asked for credentials. Only
// there does an ended peer read as nothing at all: on a stream socket the kernel still
// hands back credentials with the end.
bool is_pid_read(int fd, const struct msghdr* message, int flags, std::size_t control_space) {
  if (!has_pid_read_shape(message, flags, control_space)) return false;
  int value = 0;
  socklen_t size = sizeof value;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &size) != 0 || value != SOCK_SEQPACKET) return false;
  size = sizeof value;
  return getsockopt(fd, SOL_SOCKET, SO_PASSCRED, &value, &size) == 0 && value;
}

#ifdef MARLUNE_TESTING
std::atomic<long> g_pid_reads{0}, g_answered{0};
#endif

}  // namespace

#ifdef MARLUNE_TESTING
marlune::LaunchGuardCounts marlune::launch_guard_counts() {
  return {engine_needs_guard(), g_pid_reads.load(), g_answered.load()};
}
#endif

extern "C" ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
  const std::size_t control_space = message ? message->msg_controllen : 0;
  const Recvmsg real = real_recvmsg();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  const ssize_t got = real(fd, message, flags);
  if (!engine_needs_guard()) return got;
#ifdef MARLUNE_TESTING
  // Test builds count every pid read, so that a test sees the engine's reads come here.
  const bool pid_read = got >= 0 && is_pid_read(fd, message, flags, control_space);
  if (pid_read) ++g_pid_reads;
  if (got != 0 || message->msg_controllen != 0 || !pid_read) return got;
  ++g_answered;
#else
  if (got != 0 || message->msg_controllen != 0 || !is_pid_read(fd, message, flags, control_space)) return got;
#endif
  // The helper ended before it said who it is.
  const struct ucred nobody = {INT_MAX, getuid(), getgid()};  // above any pid the kernel hands out
  message->msg_controllen = control_space;
  struct cmsghdr* header = CMSG_FIRSTHDR(message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_CREDENTIALS;
  header->cmsg_len = CMSG_LEN(sizeof nobody);
  std::memcpy(CMSG_DATA(header), &nobody, sizeof nobody);
  static_cast<char*>(message->msg_iov[0].iov_base)[0] = 0;
  return 1;
}
