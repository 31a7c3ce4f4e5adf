// The single-instance guard: the first start holds it and receives the command lines
// of later starts; a later start hands its text over, waits a bounded time for it to be
// handled and then ends. Keyed by the application identifier and private to the user:
// an flock on a lock file that only the user can open, and a socket beside it in
// $XDG_RUNTIME_DIR or, without a private runtime folder, an abstract socket whose name
// is chosen at random by the holder and kept in the lock file. A predictable abstract
// name could be bound first by anyone; the lock in the user's own folder cannot be
// taken by another user. Both ends check that the peer runs as the same user.
//
// The lock is released by the kernel with the process, so a killed instance leaves
// nothing that stops the next start, and two starts at once meet in the lock.
// Plain POSIX: no display is needed to hand over.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace marlune {

struct GuardAddress {
  // Socket mode: both paths set. Abstract mode: `socket_path` empty, the lock path and
  // `abstract_name`, the start of the holder's socket name, set.
  std::filesystem::path socket_path;
  std::filesystem::path lock_path;
  std::string abstract_name;

  // $XDG_RUNTIME_DIR/<identifier>.sock when that folder is ours and closed to others,
  // else an abstract name starting "<identifier>.<uid>." with the lock file
  // "instance.lock" in `private_folder` (the user's own configuration folder, made
  // when missing).
  static GuardAddress for_identifier(std::string_view identifier, const std::filesystem::path& private_folder);
  static GuardAddress in_folder(const std::filesystem::path& folder, std::string_view identifier);
  static GuardAddress abstract(std::string name, std::filesystem::path lock_path);

  bool is_abstract() const { return socket_path.empty(); }
};

struct GuardTimings {
  // How long a later start keeps looking for the holder's receiver (the holder may be
  // between taking the lock and listening) before it starts as an instance of its own.
  std::chrono::milliseconds receiver_search{2000};
  // How long a later start waits for its text to be handled.
  std::chrono::milliseconds handover_wait{5000};
  // How long the holder waits for one connection's text.
  std::chrono::milliseconds read_timeout{2000};
};

// Runs on the guard's own thread with each text handed over; call `handled` (from any
// thread, at most once) when it has been acted on. The sender waits for that, bounded.
using HandoverReceiver = std::function<void(std::string text, std::function<void()> handled)>;

class InstanceGuard {
 public:
  enum class Outcome {
    Holder,        // this process holds the guard; `guard` keeps it until destroyed
    HandedOver,    // another instance holds it and was given the text: end with 0
    HeldElsewhere, // another instance holds it but took no text in time: end with 0
    Unguarded,     // no lock file could be made: run on alone
  };
  struct Start {
    Outcome outcome = Outcome::Unguarded;
    bool acknowledged = false;  // HandedOver: the holder reported the text handled in time
    std::unique_ptr<InstanceGuard> guard;
  };

  // Takes the guard, or hands `text` to the instance that holds it.
  static Start start(const GuardAddress& address, std::string_view text, HandoverReceiver receiver,
                     GuardTimings timings = {});

  ~InstanceGuard();  // stops receiving, removes the socket file, releases the lock
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  struct State;

 private:
  explicit InstanceGuard(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace marlune
