#include "core/store.h"

#include "commands/atomic_file.h"

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace marlune {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The stored copy keeps every object's members in ascending key order, which is
// how the file writes them; answers go back to the bridge's own JSON type.
using Sorted = nlohmann::json;

namespace {

constexpr const char* kFileName = "settings.json";

struct ArgError {
  std::string text;
};

const Json& member(std::string_view command, const Json& args, const char* key) {
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) return *it;
  }
  throw ArgError{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                 "`: command " + std::string(command) + " missing required key " + key};
}

std::string key_of(std::string_view command, const Json& args) {
  const Json& key = member(command, args, "key");
  if (!key.is_string()) {
    throw ArgError{"invalid args `key` for command `" + std::string(command) + "`: invalid type: " +
                   json_value_kind(key) + ", expected a string"};
  }
  return key.get<std::string>();
}

enum class ReadOutcome { Absent, Loaded, Unreadable };

// Reads the store file tolerantly: anything but a JSON object is unreadable.
ReadOutcome read_store(const fs::path& file, Sorted& out) {
  std::error_code ec;
  auto status = fs::symlink_status(file, ec);
  if (ec || status.type() == fs::file_type::not_found) return ReadOutcome::Absent;
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadOutcome::Unreadable;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return ReadOutcome::Unreadable;
  const std::string content = text.str();
  // An empty file holds nothing worth keeping.
  if (content.find_first_not_of(" \t\r\n") == std::string::npos) return ReadOutcome::Absent;
  // Nested too deep to copy or write back: malformed, and never parsed.
  if (!json_depth_within_bound(content)) return ReadOutcome::Unreadable;
  Sorted parsed = Sorted::parse(content, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return ReadOutcome::Unreadable;
  out = std::move(parsed);
  return ReadOutcome::Loaded;
}

// A free name beside the file for keeping what could not be read.
fs::path corrupt_name(const fs::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  fs::path base = file;
  base += std::string(".corrupt-") + stamp;
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
    candidate = base;
    // Appended in two steps: GCC 12 reports a false -Wrestrict for "literal" + string.
    candidate += "-";
    candidate += std::to_string(n);
  }
  return candidate;
}

// Replaces `file` with `text` so that a reader sees either the old or the new
// content in full. Answers the error text of the step that failed.
std::optional<std::string> replace_store_file(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  struct stat existing {};
  const bool exists = ::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  auto error = replace_file(file.string(), text, exists ? &existing : nullptr, 0644);
  if (!error) return std::nullopt;
  return std::move(error->text);
}

}  // namespace

struct StoreService::State {
  fs::path file;
  std::chrono::milliseconds delay;
  std::chrono::milliseconds retry_delay;

  mutable std::mutex mutex;  // everything below
  std::condition_variable wake;
  bool loaded = false;
  bool keep_aside = false;  // the file on disk could not be read and is still in place
  Sorted data = Sorted::object();
  std::uint64_t version = 0;  // bumped by every change
  std::uint64_t written = 0;  // the version last on disk
  std::optional<Clock::time_point> deadline;
  bool stopping = false;
  std::size_t writes = 0;
  // Why the last write failed, until one succeeds; changes meanwhile answer it.
  std::optional<std::string> failure;

  std::mutex write_mutex;  // one write at a time, in snapshot order
  std::thread writer;

  void load_locked() {
    if (loaded) return;
    loaded = true;
    if (read_store(file, data) == ReadOutcome::Unreadable) {
      data = Sorted::object();
      keep_aside = true;
    }
  }

  void changed_locked() {
    ++version;
    deadline = Clock::now() + delay;
    wake.notify_all();
  }

  // Writes the current copy if it differs from what is on disk. A failed write
  // leaves the change pending, is tried again after `retry_delay` and is told to
  // the pages by the answers of later changes until a write succeeds.
  void write_now() {
    std::lock_guard order(write_mutex);
    std::string text;
    std::uint64_t snapshot;
    bool move_aside;
    {
      std::lock_guard lock(mutex);
      if (version == written) return;
      snapshot = version;
      move_aside = keep_aside;
      text = data.dump(2, ' ', false, Sorted::error_handler_t::replace);
    }
    if (move_aside) {
      std::error_code ec;
      fs::rename(file, corrupt_name(file), ec);
      if (ec && fs::exists(fs::symlink_status(file, ec))) {
        // Never overwrite what we could not keep.
        failed("the unreadable settings file could not be kept aside: " + ec.message());
        return;
      }
      std::lock_guard lock(mutex);
      keep_aside = false;
    }
    if (auto error = replace_store_file(file, text)) {
      failed(*error);
      return;
    }
    std::lock_guard lock(mutex);
    written = std::max(written, snapshot);
    failure.reset();
    ++writes;
  }

  void failed(const std::string& reason) {
    std::lock_guard lock(mutex);
    failure = "settings could not be saved: " + reason;
    if (!stopping && !deadline) deadline = Clock::now() + retry_delay;
    wake.notify_all();
  }

  void run_writer() {
    // What a write killed in an earlier run left beside the file, once per run and off
    // the caller's thread; later writes sweep again before they write.
    remove_stale_temps(file.parent_path().string(), file.filename().string());
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (!deadline) {
        wake.wait(lock);
        continue;
      }
      if (Clock::now() < *deadline) {
        wake.wait_until(lock, *deadline);
        continue;
      }
      deadline.reset();
      lock.unlock();
      write_now();
      lock.lock();
    }
  }
};

StoreService::StoreService(fs::path folder, std::chrono::milliseconds write_delay,
                           std::chrono::milliseconds retry_delay)
    : state_(std::make_unique<State>()) {
  state_->file = std::move(folder) / kFileName;
  state_->delay = write_delay;
  state_->retry_delay = retry_delay;
  state_->writer = std::thread([s = state_.get()] { s->run_writer(); });
}

StoreService::~StoreService() {
  flush();
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
  }
  state_->writer.join();
}

CommandResult StoreService::call(std::string_view command, const Json& args) {
  State& s = *state_;
  try {
    if (command == "load") {
      std::lock_guard lock(s.mutex);
      s.load_locked();
      return CommandResult::ok();
    }
    if (command == "get") {
      std::string key = key_of(command, args);
      std::lock_guard lock(s.mutex);
      s.load_locked();
      auto it = s.data.find(key);
      if (it == s.data.end()) return CommandResult::ok(Json{{"present", false}, {"value", nullptr}});
      return CommandResult::ok(Json{{"present", true}, {"value", Json(*it)}});
    }
    if (command == "set") {
      std::string key = key_of(command, args);
      Sorted value(member(command, args, "value"));
      std::lock_guard lock(s.mutex);
      s.load_locked();
      s.data[key] = std::move(value);
      s.changed_locked();
      // The change is kept and written once the disk takes it; the page learns it is not there yet.
      if (s.failure) return CommandResult::fail(*s.failure);
      return CommandResult::ok();
    }
    if (command == "delete") {
      std::string key = key_of(command, args);
      std::lock_guard lock(s.mutex);
      s.load_locked();
      bool removed = s.data.erase(key) > 0;
      if (removed) s.changed_locked();
      if (removed && s.failure) return CommandResult::fail(*s.failure);
      return CommandResult::ok(removed);
    }
  } catch (const ArgError& error) {
    return CommandResult::fail(error.text);
  }
  return CommandResult::fail("store command `" + std::string(command) + "` not found");
}

void StoreService::flush() {
  {
    std::lock_guard lock(state_->mutex);
    state_->deadline.reset();
  }
  state_->write_now();
}

std::size_t StoreService::writes_done() const {
  std::lock_guard lock(state_->mutex);
  return state_->writes;
}

fs::path StoreService::file() const { return state_->file; }

fs::path settings_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and ignored.
  if (config && *config == '/') return fs::path(config) / "app.pelmora.marlune";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".config" / "app.pelmora.marlune";
}

}  // namespace marlune
