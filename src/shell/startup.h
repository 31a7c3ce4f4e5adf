// The start-up decisions: the `--app=` scan, the setup step with its start-up task
// and `ready`.
#pragma once

#include "commands/command.h"
#include "shell/app_handle.h"
#include "shell/open_app_window.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlune::shell {

inline constexpr std::chrono::milliseconds kStartupFirstWait{800};
inline constexpr std::chrono::milliseconds kStartupFallbackWait{2700};

bool is_app_slug(std::string_view text);

// The first argument that begins with "--app=" decides; its value must be exactly
// one of the five slugs. The program path is examined like any other argument.
std::optional<std::string> find_app_slug(const std::vector<std::string>& args);

// Reads the command line and starts the start-up task; never fails.
void setup(AppHandle& app, const std::vector<std::string>& args);

// The start-up task's body: 800 ms, then the app's window, or 2.7 s more and `ready`.
// Runs on the worker pool; `app` must outlive it.
void startup_window_task(AppHandle& app, std::optional<std::string> slug);

// Closes `splash`, shows and focuses `main`; answers null.
CommandResult ready(AppHandle& app);

}  // namespace marlune::shell
