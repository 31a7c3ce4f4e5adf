// A recording stand-in for the window framework.
#pragma once

#include "shell/app_handle.h"

#include <map>
#include <string>
#include <vector>

namespace marlune::shell::testing {

// Keeps window state in a map and logs calls as text, so a case can compare both the end state and
// the order of operations. A case fills windows first, since no method here adds one.
class FakeApp : public AppHandle {
 public:
  // Window label -> visible.
  std::map<std::string, bool> windows;
  std::vector<std::string> ops;
  // Work is queued with its delay and does not run until run_spawned is called.
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> spawned;
  // Stays empty until exit is called, which sets it apart from an exit with code 0.
  std::optional<int> exit_code;

  bool window_exists(std::string_view label) override { return windows.contains(std::string(label)); }
  void show(std::string_view label) override { act("show", label, [&] { windows[std::string(label)] = true; }); }
  void hide(std::string_view label) override { act("hide", label, [&] { windows[std::string(label)] = false; }); }
  void unminimise(std::string_view label) override { act("unminimise", label, [] {}); }
  void focus(std::string_view label) override { act("focus", label, [] {}); }
  void preload(std::string_view label) override { act("preload", label, [] {}); }
  void request_close(std::string_view label) override { act("close", label, [] {}); }
  void set_icon(std::string_view label, RgbaImage icon) override {
    act("icon " + std::to_string(icon.width) + "x" + std::to_string(icon.height), label, [] {});
  }
  // Uses find rather than operator[], so asking about an unknown label does not add it to the map.
  bool is_visible(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it != windows.end() && it->second;
  }
  std::vector<std::string> labels() override {
    std::vector<std::string> out;
    for (auto& [label, visible] : windows) out.push_back(label);
    return out;
  }
  void emit(std::string_view event, const Json& payload) override {
    ops.push_back("emit " + std::string(event) + " " + payload.dump());
  }
  // Returns to the caller, unlike a real process exit, so code after the call still runs.
  void exit(int code) override {
    exit_code = code;
    ops.push_back("exit " + std::to_string(code));
  }
  void spawn(std::function<void()> work, std::chrono::milliseconds delay) override {
    spawned.emplace_back(delay, std::move(work));
  }

  // Runs the spawned work in order (including work that it spawns); answers the delays.
  std::vector<std::chrono::milliseconds> run_spawned() {
    std::vector<std::chrono::milliseconds> delays;
    // Work may spawn more and make the vector reallocate, so the loop goes by index, rereads the
    // size and copies the function before calling it. The queue is not emptied: a second call runs
    // everything again.
    for (std::size_t i = 0; i < spawned.size(); ++i) {
      delays.push_back(spawned[i].first);
      auto work = spawned[i].second;
      work();
    }
    return delays;
  }

 private:
  template <typename F>
  void act(const std::string& op, std::string_view label, F change) {
    // The call is logged even for an unknown label, but the state changes only for a window in the
    // map.
    ops.push_back(op + " " + std::string(label));
    if (windows.contains(std::string(label))) change();
  }
};

}  // namespace marlune::shell::testing
