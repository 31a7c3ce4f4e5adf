#include "shell/open_app_window.h"

#include "context/app_window_icons.h"

namespace marlune::shell {

std::string app_window_label(std::string_view slug) { return "wyr-" + std::string(slug); }

CommandResult open_app_window(AppHandle& app, std::string_view slug) {
  const std::string label = app_window_label(slug);
  if (!app.window_exists(label)) return CommandResult::fail("Sub-app window '" + label + "' not found in config");
  // The icon first, so the window is never mapped with the default one. Only the five
  // slugs have an icon; any other label that exists keeps what it has.
  if (auto icon = app_window_icon_rgba(slug)) app.set_icon(label, *icon);
  app.show(label);
  app.unminimise(label);
  app.focus(label);
  return CommandResult::ok();
}

}  // namespace marlune::shell
