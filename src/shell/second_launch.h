// What the running instance does with the command line of a further start: the app
// window that `--app=` names, else the launcher brought forward, else the splash.
#pragma once

#include "shell/app_handle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlune::shell {

// The hand-over text: the working directory and the arguments (program path first),
// joined by "|".
std::string join_handover(std::string_view working_dir, const std::vector<std::string>& args);

struct Handover {
  std::string working_dir;
  std::vector<std::string> args;
};
// Cut at every "|": an argument that held one arrives as several.
Handover split_handover(std::string_view text);

enum class SecondLaunchAction { OpenApp, BringMainForward, FocusSplash, Nothing };

struct SecondLaunchDecision {
  SecondLaunchAction action = SecondLaunchAction::Nothing;
  std::string slug;  // for OpenApp
};

// Pure: the arguments handed over and which of `main` and `splash` still exist.
SecondLaunchDecision decide_second_launch(const std::vector<std::string>& args, bool main_exists,
                                          bool splash_exists);

// The guard's second-launch handler, on the main thread. Every failure is dropped.
void on_second_instance(AppHandle& app, const std::vector<std::string>& args, std::string_view working_dir);

}  // namespace marlune::shell
