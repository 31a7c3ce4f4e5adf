// What the shell needs of the window framework: the declared windows by label, events
// to every page, the exit call and the two ways to run work elsewhere. The platform
// layer implements it over GTK; tests implement it with a recording fake.
#pragma once

#include "commands/command.h"
#include "context/app_context.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marlune::shell {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Window operations by label. Made on the main thread they act at once, except
  // request_close, which is always queued; made on any other thread every one of
  // them is queued to the main thread in the order made. Failures are dropped.
  virtual bool window_exists(std::string_view label) = 0;
  virtual void show(std::string_view label) = 0;
  virtual void hide(std::string_view label) = 0;
  virtual void unminimise(std::string_view label) = 0;
  virtual void focus(std::string_view label) = 0;
  virtual void request_close(std::string_view label) = 0;
  virtual void set_icon(std::string_view label, RgbaImage icon) = 0;
  // Starts loading the window's page without showing it. The first window shown after
  // start-up loads first; the other hidden pages follow a moment after it has been
  // shown and has loaded, so they do not compete with it for the shared web process.
  virtual void preload(std::string_view label) = 0;

  // Main thread only. A minimised window counts as visible, a hidden one does not.
  virtual bool is_visible(std::string_view label) = 0;
  // Main thread only: the labels of the windows that still exist.
  virtual std::vector<std::string> labels() = 0;

  // Delivers an event to every live page; from any thread.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  // Ends the program with `code` once the current main-thread work returns; from any thread.
  virtual void exit(int code) = 0;

  // Runs `work` on the worker pool, after `delay` when one is given.
  virtual void spawn(std::function<void()> work, std::chrono::milliseconds delay = {}) = 0;
};

}  // namespace marlune::shell
