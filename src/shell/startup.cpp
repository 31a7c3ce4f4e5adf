#include "shell/startup.h"

#include <array>

namespace marlune::shell {

namespace {
constexpr std::array<std::string_view, 5> kAppSlugs = {"lettra", "ravelle", "tallix", "jotta", "hollin"};
constexpr std::string_view kAppOption = "--app=";
}  // namespace

bool is_app_slug(std::string_view text) {
  for (auto slug : kAppSlugs)
    if (slug == text) return true;
  return false;
}

std::optional<std::string> find_app_slug(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (!arg.starts_with(kAppOption)) continue;
    std::string value = arg.substr(kAppOption.size());
    if (is_app_slug(value)) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

void setup(AppHandle& app, const std::vector<std::string>& args) {
  auto slug = find_app_slug(args);
  // The window the user will see first gets the web process to itself.
  app.preload(slug ? "wyr-" + *slug : "main");
  app.spawn([&app, slug] { startup_window_task(app, slug); });
}

void startup_window_task(AppHandle& app, std::optional<std::string> slug) {
  // The waits are timers on the worker pool rather than sleeps, so no worker is held.
  if (slug) {
    app.spawn(
        [&app, slug = *slug] {
          (void)open_app_window(app, slug);
          if (app.window_exists("splash")) app.request_close("splash");
          if (app.window_exists("main")) app.request_close("main");
        },
        kStartupFirstWait);
    return;
  }
  app.spawn([&app] { (void)ready(app); }, kStartupFirstWait + kStartupFallbackWait);
}

CommandResult ready(AppHandle& app) {
  if (app.window_exists("splash")) app.request_close("splash");
  if (app.window_exists("main")) {
    app.show("main");
    app.focus("main");
  }
  return CommandResult::ok();
}

}  // namespace marlune::shell
