#include "account/account_commands.h"

#include "account/account_check.h"
#include "account/cloud_upload.h"
#include "context/deployment_overrides.h"

#include <thread>

namespace marlune::account {

struct CallThreads::State {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;
  std::atomic<bool> cancel{false};
};

CallThreads::CallThreads() : state_(std::make_shared<State>()) {}

CallThreads::~CallThreads() {
  state_->cancel = true;
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [&] { return state_->running == 0; });
}

void CallThreads::run(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->running;
  }
  // Each thread keeps the state alive for itself, so its last steps never touch a
  // destroyed object.
  auto finish = [state = state_] {
    std::lock_guard lock(state->mutex);
    --state->running;
    state->idle.notify_all();
  };
  auto work = std::make_shared<std::function<void()>>(std::move(task));
  auto body = [work, finish] {
    try {
      (*work)();
    } catch (...) {
      // The dispatcher answers every call itself; nothing may end the process here.
    }
    finish();
  };
  try {
    std::thread(body).detach();
  } catch (...) {
    body();  // no thread to be had: run it here rather than leave the call unanswered
  }
}

const std::atomic<bool>* CallThreads::cancel() const { return &state_->cancel; }

AccountServices::AccountServices(EmitFn emit)
    : backend_(BackendSettings::deployed()), listeners_(deployment::web_office_url(), std::move(emit)) {
  backend_.cancel = calls_.cancel();
}

void AccountServices::add_bodies(CommandBodies& bodies) {
  bodies.start_link_callback = [this](const Caller&) { return listeners_.start(); };
  bodies.validate_jwt = [this](const std::string& jwt) { return validate_jwt(backend_, jwt); };
  bodies.cloud_upload_file = [this](const std::string& jwt, const std::string& user_id, const std::string& path) {
    return cloud_upload_file(backend_, jwt, user_id, path);
  };
  bodies.store_account_token = [this](const std::string& jwt) { return tokens_.store(jwt); };
  bodies.load_account_token = [this] { return tokens_.load(); };
  bodies.clear_account_token = [this] { return tokens_.clear(); };
}

TaskRunner AccountServices::network_runner() {
  return [this](std::function<void()> task) { calls_.run(std::move(task)); };
}

}  // namespace marlune::account
