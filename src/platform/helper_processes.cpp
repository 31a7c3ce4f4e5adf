#include "platform/helper_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace marlune::platform {

namespace {

// One helper as the guardian is told of it: the start time tells a reused pid apart.
struct Record {
  std::int32_t pid;
  std::int32_t unused;
  std::uint64_t start;
};
static_assert(sizeof(Record) == 16);

// How long the helpers have to end by themselves once the program has gone.
constexpr long kGraceMs = 1500;
constexpr int kMostHelpers = 256;

int g_guardian = -1;  // the program's end of the socket to the guardian

// --- The guardian: only async-signal-safe calls (the program may have threads) ---

// The start time (field 22 of /proc/<pid>/stat), or 0 when the process is gone.
std::uint64_t start_time_of(pid_t pid) {
  char path[32] = "/proc/";
  char digits[12];
  int n = 0;
  for (pid_t rest = pid; rest > 0 && n < 11; rest /= 10) digits[n++] = char('0' + rest % 10);
  int at = 6;
  while (n > 0) path[at++] = digits[--n];
  const char tail[] = "/stat";
  for (char c : tail) path[at++] = c;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  // The name in parentheses may hold spaces: fields are counted after its last ')'.
  const char* p = nullptr;
  for (ssize_t i = got - 1; i >= 0; --i)
    if (text[i] == ')') {
      p = text + i + 1;
      break;
    }
  if (!p) return 0;
  // Field 3 (the state) follows; a zombie has ended already.
  if (p[0] == ' ' && p[1] == 'Z') return 0;
  for (int field = 2; field < 22 && *p; ++p)
    if (*p == ' ') ++field;
  std::uint64_t start = 0;
  for (; *p >= '0' && *p <= '9'; ++p) start = start * 10 + std::uint64_t(*p - '0');
  return start;
}

void sleep_ms(long ms) {
  timespec wait{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

[[noreturn]] void guard(int from_program) {
  // Its own end comes after the program's: the signals that end the program's group
  // (Ctrl+C, a session's end) must not end it first.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(s, SIG_IGN);
  ::prctl(PR_SET_NAME, "marlune-guard", 0, 0, 0);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  // Nothing of the program's stays open here: above all not the program's end of the socket.
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != from_program) ::close(fd);

  Record helpers[kMostHelpers];
  int count = 0;
  Record incoming;
  std::size_t have = 0;
  for (;;) {
    const ssize_t got = ::read(from_program, reinterpret_cast<char*>(&incoming) + have, sizeof incoming - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the program has gone
    have += std::size_t(got);
    if (have < sizeof incoming) continue;
    have = 0;
    if (count == kMostHelpers) {  // make room: forget the ones that have ended
      int kept = 0;
      for (int i = 0; i < count; ++i)
        if (start_time_of(helpers[i].pid) == helpers[i].start) helpers[kept++] = helpers[i];
      count = kept;
    }
    if (count < kMostHelpers) helpers[count++] = incoming;
  }

  for (long waited = 0;; waited += 50) {
    bool left = false;
    for (int i = 0; i < count; ++i) {
      if (helpers[i].pid <= 0 || start_time_of(helpers[i].pid) != helpers[i].start) {
        helpers[i].pid = 0;
        continue;
      }
      if (waited >= kGraceMs) ::kill(helpers[i].pid, SIGKILL);
      else left = true;
    }
    if (!left) ::_exit(0);
    sleep_ms(50);
  }
}

// --- The program's side ---

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The children of this process, from every thread (each thread's children are listed
// with it).
std::set<pid_t> children_of_self() {
  std::set<pid_t> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    std::istringstream list(read_all(it->path() / "children"));
    for (pid_t pid; list >> pid;) out.insert(pid);
  }
  return out;
}

}  // namespace

bool start_helper_guardian() {
  if (g_guardian >= 0) return true;
  // A socket rather than a pipe: a send to a guardian that is gone must not raise SIGPIPE.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  if (pid == 0) guard(ends[0]);
  ::close(ends[0]);
  g_guardian = ends[1];
  return true;
}

void record_helper_processes() {
  if (g_guardian < 0) return;
  static std::set<std::pair<pid_t, std::uint64_t>> told;
  for (pid_t pid : children_of_self()) {
    const std::string comm = read_all("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.starts_with("WebKit")) continue;
    const std::uint64_t start = start_time_of(pid);
    if (!start || !told.insert({pid, start}).second) continue;
    const Record record{pid, 0, start};
    // 16 bytes fit the socket's buffer whole; the guardian reads them at once.
    while (::send(g_guardian, &record, sizeof record, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace marlune::platform
