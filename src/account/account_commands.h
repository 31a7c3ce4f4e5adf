// The account commands as the running application offers them: the link listeners,
// and the backend calls, each on a thread of its own so that a slow network never
// holds a worker of the command pool.
#pragma once

#include "account/backend.h"
#include "account/link_listener.h"
#include "account/token_store.h"
#include "commands/dispatcher.h"
#include "commands/watchers.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace marlune::account {

// Runs each task on a new thread; the destructor asks the backend calls under way to
// stop (through `cancel`) and waits for every thread.
class CallThreads {
 public:
  CallThreads();
  ~CallThreads();
  CallThreads(const CallThreads&) = delete;
  CallThreads& operator=(const CallThreads&) = delete;

  void run(std::function<void()> task);
  const std::atomic<bool>* cancel() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class AccountServices {
 public:
  explicit AccountServices(EmitFn emit);

  // Sets the bodies of start_link_callback, validate_jwt, cloud_upload_file and the
  // three token commands.
  void add_bodies(CommandBodies& bodies);
  // The runner for the backend calls.
  TaskRunner network_runner();

 private:
  BackendSettings backend_;
  LinkListeners listeners_;
  TokenStore tokens_;
  CallThreads calls_;  // last, so it is gone first: it waits for its threads, which use the rest
};

}  // namespace marlune::account
