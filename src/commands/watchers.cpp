#include "commands/watchers.h"

#include "commands/os_error.h"
#include "commands/text.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <thread>

namespace marlune {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCreate = "Create(Any)";
constexpr const char* kRemove = "Remove(Any)";
constexpr const char* kModify = "Modify(Any)";
constexpr const char* kRenameFrom = "Modify(Name(From))";
constexpr const char* kRenameTo = "Modify(Name(To))";

constexpr uint32_t kFolderMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// Room for the pending reports of one read.
constexpr std::size_t kReadBuffer = 16384;

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool is_real_folder(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void handle_fs_event(const EmitFn& app, const FsReport& report) {
  const auto* change = std::get_if<FsChange>(&report);
  if (!change) return;
  Json payload = Json::object();
  payload["kind"] = change->kind;
  // Named the way listings name files: a byte that is not UTF-8 becomes U+FFFD.
  payload["paths"] = Json::array({to_valid_utf8(change->path)});
  app(kFsChangeEvent, payload);
}

struct FsWatcher::Impl {
  Handler handler;
  Fd inotify;
  Fd stop;
  std::thread thread;
  // Only the notifier thread touches these once it runs.
  std::map<int, fs::path> folders;  // watch descriptor -> folder path as reported
  bool recursive = true;
  std::string only_name;  // a watched file: the one name passed on

  void report(const char* kind, const fs::path& path) { handler(FsChange{kind, path.string()}); }

  // Adds `folder` and, when recursive, every real subfolder below it. Items found
  // inside a just-created folder are reported as created: they may have appeared
  // before its watch did.
  void add_tree(const fs::path& folder, bool report_contents) {
    const int wd = ::inotify_add_watch(inotify.fd, folder.c_str(), kFolderMask | IN_DONT_FOLLOW);
    if (wd < 0) return;  // gone already, or unreadable: nothing there can be watched
    folders[wd] = folder;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (report_contents) report(kCreate, it->path());
      if (is_real_folder(it->path())) add_tree(it->path(), report_contents);
    }
  }

  // Watches below `prefix` moved or went: forget them (moved) or rename them.
  void move_tree(const fs::path& from, const std::optional<fs::path>& to) {
    const std::string prefix = from.string();
    for (auto it = folders.begin(); it != folders.end();) {
      const std::string path = it->second.string();
      const bool below = path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                                            path[prefix.size()] == '/');
      if (!below) {
        ++it;
      } else if (to) {
        it->second = fs::path(to->string() + path.substr(prefix.size()));
        ++it;
      } else {
        ::inotify_rm_watch(inotify.fd, it->first);
        it = folders.erase(it);
      }
    }
  }

  void handle_read(const char* buffer, std::size_t length) {
    // A rename is a MOVED_FROM/MOVED_TO pair sharing a cookie; an unpaired half is a
    // move out of or into the watched tree.
    std::set<uint32_t> moved_to_cookies;
    for (std::size_t at = 0; at < length;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->mask & IN_MOVED_TO) moved_to_cookies.insert(e->cookie);
      at += sizeof(inotify_event) + e->len;
    }
    std::map<uint32_t, fs::path> renamed_from;
    for (std::size_t at = 0; at < length;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += sizeof(inotify_event) + e->len;
      handle_event(*e, moved_to_cookies, renamed_from);
    }
  }

  void handle_event(const inotify_event& e, const std::set<uint32_t>& moved_to_cookies,
                    std::map<uint32_t, fs::path>& renamed_from) {
    if (e.mask & IN_Q_OVERFLOW) {
      handler(FsFailure{"the change queue overflowed"});
      return;
    }
    if (e.mask & IN_IGNORED) {
      folders.erase(e.wd);
      return;
    }
    auto folder = folders.find(e.wd);
    // Events about a watched folder itself carry no name; its parent reports them.
    if (folder == folders.end() || e.len == 0 || e.name[0] == '\0') return;
    const std::string name = e.name;
    if (!only_name.empty() && name != only_name) return;
    const fs::path path = folder->second / name;
    const bool is_folder = (e.mask & IN_ISDIR) && recursive;

    if (e.mask & IN_CREATE) {
      report(kCreate, path);
      if (is_folder) add_tree(path, true);
    } else if (e.mask & IN_DELETE) {
      report(kRemove, path);
    } else if (e.mask & (IN_MODIFY | IN_ATTRIB)) {
      report(kModify, path);
    } else if (e.mask & IN_MOVED_FROM) {
      if (moved_to_cookies.count(e.cookie)) {
        renamed_from[e.cookie] = path;
        report(kRenameFrom, path);
      } else {
        report(kRemove, path);
        if (is_folder) move_tree(path, std::nullopt);
      }
    } else if (e.mask & IN_MOVED_TO) {
      auto from = renamed_from.find(e.cookie);
      if (from != renamed_from.end()) {
        report(kRenameTo, path);
        if (is_folder) move_tree(from->second, path);
        renamed_from.erase(from);
      } else {
        report(kCreate, path);
        if (is_folder) add_tree(path, false);
      }
    }
  }

  void run() {
    alignas(inotify_event) char buffer[kReadBuffer];
    pollfd fds[2] = {{inotify.fd, POLLIN, 0}, {stop.fd, POLLIN, 0}};
    while (!folders.empty()) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      const ssize_t n = ::read(inotify.fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        handler(FsFailure{os_error_text(errno)});
        return;
      }
      handle_read(buffer, std::size_t(n));
    }
  }
};

FsWatcher::FsWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::variant<std::unique_ptr<FsWatcher>, std::string> FsWatcher::create(Handler handler) {
  auto impl = std::make_unique<Impl>();
  impl->handler = std::move(handler);
  impl->inotify.fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (impl->inotify.fd < 0) return os_error_text(errno);
  impl->stop.fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl->stop.fd < 0) return os_error_text(errno);
  return std::unique_ptr<FsWatcher>(new FsWatcher(std::move(impl)));
}

FsWatcher::~FsWatcher() {
  if (impl_->thread.joinable()) {
    // The thread never waits on the main thread, so joining here is short.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(impl_->stop.fd, &one, sizeof one);
    impl_->thread.join();
  }
}

std::optional<std::string> FsWatcher::watch(const std::string& path) {
  Impl& w = *impl_;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_error_text(errno);
  if (S_ISDIR(st.st_mode)) {
    // The root follows links; subfolders are only real folders, so a link cannot loop.
    const int wd = ::inotify_add_watch(w.inotify.fd, path.c_str(), kFolderMask);
    if (wd < 0) return os_error_text(errno);
    w.folders[wd] = path;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      if (is_real_folder(it->path())) w.add_tree(it->path(), false);
  } else if (S_ISREG(st.st_mode)) {
    const fs::path file(path);
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int wd = ::inotify_add_watch(w.inotify.fd, folder.c_str(), kFolderMask);
    if (wd < 0) return os_error_text(errno);
    w.recursive = false;
    w.only_name = file.filename().string();
    // Reports name the file as it was given, so the folder is kept as written.
    w.folders[wd] = file.parent_path();
  } else {
    return "cannot watch " + path + ": neither a file nor a folder";
  }
  try {
    w.thread = std::thread([&w] {
      // Nothing may leave a thread of its own: that would end the program.
      try {
        w.run();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "folder watcher stopped: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "folder watcher stopped\n");
      }
    });
  } catch (const std::system_error& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

CommandResult set_sync_folders(const EmitFn& app, Watchers& watchers, const std::vector<std::string>& paths) {
  std::lock_guard lock(watchers.mutex_);
  if (watchers.poisoned_) return CommandResult::fail("poisoned lock: another task failed inside");
  try {
    watchers.list_.clear();
    for (const std::string& path : paths) {
      struct stat st {};
      if (has_nul(path) || ::stat(path.c_str(), &st) != 0) continue;
      auto created = FsWatcher::create([app](const FsReport& report) { handle_fs_event(app, report); });
      if (auto* error = std::get_if<std::string>(&created)) return CommandResult::fail(*error);
      auto watcher = std::move(std::get<std::unique_ptr<FsWatcher>>(created));
      if (auto error = watcher->watch(path)) return CommandResult::fail(*error);
      watchers.list_.push_back(std::move(watcher));
    }
  } catch (...) {
    watchers.poisoned_ = true;
    throw;
  }
  return CommandResult::ok();
}

}  // namespace marlune
