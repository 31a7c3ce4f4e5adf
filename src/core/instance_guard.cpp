#include "core/instance_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace marlune {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A command line is far below this; a longer text is not one of ours.
constexpr std::size_t kMaxText = 1 << 20;
constexpr char kHandled = '1';
constexpr milliseconds kRetryStep{10};

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

bool abstract_address(std::string_view name, sockaddr_un& out, socklen_t& length) {
  std::memset(&out, 0, sizeof out);
  out.sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace; it has no file to go stale.
  if (name.empty() || name.size() + 1 > sizeof out.sun_path) return false;
  std::memcpy(out.sun_path + 1, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

bool path_address(const std::filesystem::path& socket_path, sockaddr_un& out, socklen_t& length) {
  std::memset(&out, 0, sizeof out);
  out.sun_family = AF_UNIX;
  const std::string path = socket_path.string();
  if (path.size() + 1 > sizeof out.sun_path) return false;
  std::memcpy(out.sun_path, path.c_str(), path.size() + 1);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

// 128 random bits as hex: the part of the holder's abstract name no one can guess.
std::string random_suffix() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// The lock file, ours alone: a file of another owner (or a link) is not a guard.
int open_lock(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The abstract name the holder wrote into the lock file; empty until it has.
std::string holder_name(int lock) {
  char buffer[sizeof(sockaddr_un::sun_path)];
  ssize_t n = ::pread(lock, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool same_user(int socket) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == geteuid();
}

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool send_all(int fd, std::string_view text, Clock::time_point deadline) {
  while (!text.empty()) {
    if (!wait_for(fd, POLLOUT, deadline)) return false;
    ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

enum class Connect { Handed, NoReceiver };

// Connects to the holder and hands `text` over. NoReceiver when nobody of ours listens.
Connect hand_over(const sockaddr_un& addr, socklen_t length, std::string_view text, const GuardTimings& timings,
                  bool& acknowledged) {
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return Connect::NoReceiver;
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) return Connect::NoReceiver;
  // A listener of another user (possible for an abstract name) is no receiver of ours.
  if (!same_user(socket.fd)) return Connect::NoReceiver;

  const auto deadline = Clock::now() + timings.handover_wait;
  if (send_all(socket.fd, text, deadline)) {
    ::shutdown(socket.fd, SHUT_WR);
    char answer = 0;
    while (wait_for(socket.fd, POLLIN, deadline)) {
      ssize_t got = ::recv(socket.fd, &answer, 1, MSG_DONTWAIT);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      acknowledged = got == 1 && answer == kHandled;
      break;
    }
  }
  // Whatever became of it, the text went to the running instance.
  return Connect::Handed;
}

}  // namespace

struct InstanceGuard::State {
  GuardAddress address;
  GuardTimings timings;
  HandoverReceiver receiver;
  Fd lock;
  Fd listener;
  Fd wake;  // an eventfd that tells the thread to stop
  std::thread thread;

  // The text being handled, so that stopping need not wait out the hand-over wait.
  struct Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool cancelled = false;
  };
  std::mutex current_mutex;
  std::shared_ptr<Pending> current;
  bool stopped = false;

  void stop() {
    std::uint64_t one = 1;
    (void)::write(wake.fd, &one, sizeof one);
    std::shared_ptr<Pending> pending;
    {
      std::lock_guard lock(current_mutex);
      stopped = true;
      pending = current;
    }
    if (pending) {
      std::lock_guard lock(pending->mutex);
      pending->cancelled = true;
      pending->cv.notify_all();
    }
  }

  void serve() {
    for (;;) {
      pollfd fds[2] = {{listener.fd, POLLIN, 0}, {wake.fd, POLLIN, 0}};
      int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      Fd client(::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!client) continue;
      // One connection at a time, each bounded by the read time-out and the hand-over wait.
      if (same_user(client.fd)) serve_one(client.fd);
    }
  }

  void serve_one(int client) {
    std::string text;
    const auto deadline = Clock::now() + timings.read_timeout;
    char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{client, POLLIN, 0}, {wake.fd, POLLIN, 0}};
      auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      int ready = ::poll(fds, 2, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || fds[1].revents) return;
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return;
      }
      if (got == 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      if (text.size() > kMaxText) return;
    }

    auto pending = std::make_shared<Pending>();
    {
      std::lock_guard lock(current_mutex);
      if (stopped) return;
      current = pending;
    }
    receiver(std::move(text), [pending] {
      std::lock_guard lock(pending->mutex);
      pending->done = true;
      pending->cv.notify_all();
    });
    bool handled;
    {
      std::unique_lock lock(pending->mutex);
      pending->cv.wait_for(lock, timings.handover_wait, [&] { return pending->done || pending->cancelled; });
      handled = pending->done;
    }
    {
      std::lock_guard lock(current_mutex);
      current.reset();
    }
    if (handled) (void)::send(client, &kHandled, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
};

GuardAddress GuardAddress::for_identifier(std::string_view identifier, const std::filesystem::path& private_folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    struct stat info{};
    // Only a folder of ours that no one else may enter keeps the socket private.
    if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077) == 0) {
      GuardAddress address = in_folder(runtime, identifier);
      sockaddr_un probe;
      socklen_t length;
      if (path_address(address.socket_path, probe, length)) return address;
    }
  }
  std::error_code ignored;
  if (std::filesystem::create_directories(private_folder, ignored))
    std::filesystem::permissions(private_folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
  return abstract(std::string(identifier) + "." + std::to_string(geteuid()), private_folder / "instance.lock");
}

GuardAddress GuardAddress::in_folder(const std::filesystem::path& folder, std::string_view identifier) {
  GuardAddress address;
  address.socket_path = folder / (std::string(identifier) + ".sock");
  address.lock_path = folder / (std::string(identifier) + ".lock");
  return address;
}

GuardAddress GuardAddress::abstract(std::string name, std::filesystem::path lock_path) {
  GuardAddress address;
  address.abstract_name = std::move(name);
  address.lock_path = std::move(lock_path);
  return address;
}

InstanceGuard::InstanceGuard(std::unique_ptr<State> state) : state_(std::move(state)) {
  state_->thread = std::thread([s = state_.get()] { s->serve(); });
}

InstanceGuard::~InstanceGuard() {
  state_->stop();
  if (state_->thread.joinable()) state_->thread.join();
  state_->listener.reset();
  // The socket file goes before the lock, so the next holder never meets ours live.
  if (!state_->address.is_abstract()) ::unlink(state_->address.socket_path.c_str());
  state_->lock.reset();
}

InstanceGuard::Start InstanceGuard::start(const GuardAddress& address, std::string_view text,
                                          HandoverReceiver receiver, GuardTimings timings) {
  Start result;
  auto state = std::make_unique<State>();
  state->address = address;
  state->timings = timings;
  state->receiver = std::move(receiver);
  state->lock = Fd(open_lock(address.lock_path));
  if (!state->lock) return result;

  // Listens while holding the lock: on the socket file, or on a fresh random abstract
  // name that the lock file then tells later starts.
  auto listen_here = [&]() -> bool {
    for (int attempt = 0; attempt < 4; ++attempt) {
      sockaddr_un addr;
      socklen_t length = 0;
      std::string name;
      if (address.is_abstract()) {
        const std::string suffix = random_suffix();
        if (suffix.empty()) return false;
        name = address.abstract_name + "." + suffix;
        if (!abstract_address(name, addr, length)) return false;
      } else {
        if (!path_address(address.socket_path, addr, length)) return false;
        ::unlink(address.socket_path.c_str());  // a killed holder's file
      }
      Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      if (!socket) return false;
      if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        if (address.is_abstract() && errno == EADDRINUSE) continue;
        return false;
      }
      if (::listen(socket.fd, 16) != 0) return false;
      if (address.is_abstract()) {
        if (::ftruncate(state->lock.fd, 0) != 0 ||
            ::pwrite(state->lock.fd, name.data(), name.size(), 0) != static_cast<ssize_t>(name.size()))
          return false;
      }
      state->listener = std::move(socket);
      return true;
    }
    return false;
  };

  const auto deadline = Clock::now() + timings.receiver_search;
  for (;;) {
    if (::flock(state->lock.fd, LOCK_EX | LOCK_NB) == 0) {
      if (!listen_here()) {
        // Holding the lock without a receiver would leave every later start waiting.
        ::flock(state->lock.fd, LOCK_UN);
        return result;
      }
      state->wake = Fd(::eventfd(0, EFD_CLOEXEC));
      if (!state->wake) return result;
      result.outcome = Outcome::Holder;
      result.guard.reset(new InstanceGuard(std::move(state)));
      return result;
    }
    sockaddr_un addr;
    socklen_t length = 0;
    const bool known = address.is_abstract() ? abstract_address(holder_name(state->lock.fd), addr, length)
                                             : path_address(address.socket_path, addr, length);
    if (known && hand_over(addr, length, text, timings, result.acknowledged) == Connect::Handed) {
      result.outcome = Outcome::HandedOver;
      return result;
    }
    // The holder may be between taking the lock and listening; past the search it is
    // still the one instance, and this start ends rather than run a second.
    if (Clock::now() >= deadline) {
      result.outcome = Outcome::HeldElsewhere;
      return result;
    }
    std::this_thread::sleep_for(kRetryStep);
  }
}

}  // namespace marlune
