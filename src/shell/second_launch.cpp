/*
 * Packs a further start's command line into one text, unpacks it again and acts on it.
 * on_second_instance looks up which windows exist, lets decide_second_launch choose from those
 * facts and the arguments alone, and then makes the window calls for the chosen action.
 */
#include "shell/second_launch.h"

#include "shell/open_app_window.h"
#include "shell/startup.h"

namespace marlune::shell {

std::string join_handover(std::string_view working_dir, const std::vector<std::string>& args) {
  std::string text(working_dir);
  for (const auto& arg : args) {
    text += '|';
    text += arg;
  }
  return text;
}

// "/home|marlune|--app=jotta" gives the working directory "/home" and two arguments. Text without
// a bar still yields one piece, so front() is valid even for empty text.
Handover split_handover(std::string_view text) {
  std::vector<std::string> pieces;
  for (;;) {
    auto bar = text.find('|');
    pieces.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  Handover out;
  out.working_dir = std::move(pieces.front());
  out.args.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
  return out;
}

// An unknown slug, as in --app=foo, is treated like no slug and falls through to the windows,
// where main is preferred when both exist.
SecondLaunchDecision decide_second_launch(const std::vector<std::string>& args, bool main_exists,
                                          bool splash_exists) {
  // The same scan as the start-up one: the first "--app=" argument decides.
  if (auto slug = find_app_slug(args)) return {SecondLaunchAction::OpenApp, *slug};
  if (main_exists) return {SecondLaunchAction::BringMainForward, {}};
  if (splash_exists) return {SecondLaunchAction::FocusSplash, {}};
  return {};
}

void on_second_instance(AppHandle& app, const std::vector<std::string>& args, std::string_view) {
  const auto decision = decide_second_launch(args, app.window_exists("main"), app.window_exists("splash"));
  switch (decision.action) {
    case SecondLaunchAction::OpenApp:
      (void)open_app_window(app, decision.slug);
      break;
    case SecondLaunchAction::BringMainForward:
      app.show("main");
      app.unminimise("main");
      app.focus("main");
      break;
    case SecondLaunchAction::FocusSplash:
      app.focus("splash");
      break;
    case SecondLaunchAction::Nothing:
      break;
  }
}

}  // namespace marlune::shell
