// The engine learns the pid of each helper process it starts (web, network) from a
// one-byte message the helper sends, with its credentials, as soon as it runs. A helper
// that ends before it has sent it (killed, or out of memory, in its first milliseconds)
// leaves an empty read, and the engine then aborts the whole program (g_error) instead
// of counting the helper as crashed: every window would go with it.
//
// This recvmsg is the program's own, so the engine's calls come here before the C
// library's. That one empty read is answered as a message from a pid no process can
// have: the launch goes on, the helper's connection is found closed at once, and the
// engine reports the ended process like any other, which the windows recover from.
// Every other call is the C library's, unchanged.
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

using Recvmsg = ssize_t (*)(int, struct msghdr*, int);

Recvmsg real_recvmsg() {
  static const Recvmsg real = reinterpret_cast<Recvmsg>(dlsym(RTLD_NEXT, "recvmsg"));
  return real;
}

// The engine's read of a helper's pid, exactly: one byte, room for one set of
// credentials and nothing more, on a socket that asked for credentials.
bool is_pid_read(int fd, const struct msghdr* message, int flags, std::size_t control_space) {
  if (flags != 0 || !message || message->msg_iovlen != 1 || !message->msg_iov || message->msg_iov[0].iov_len != 1)
    return false;
  if (!message->msg_control || control_space != CMSG_SPACE(sizeof(struct ucred))) return false;
  int passes = 0;
  socklen_t size = sizeof passes;
  return getsockopt(fd, SOL_SOCKET, SO_PASSCRED, &passes, &size) == 0 && passes;
}

}  // namespace

extern "C" ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
  const std::size_t control_space = message ? message->msg_controllen : 0;
  const Recvmsg real = real_recvmsg();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  const ssize_t got = real(fd, message, flags);
  if (got != 0 || message->msg_controllen != 0 || !is_pid_read(fd, message, flags, control_space)) return got;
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
