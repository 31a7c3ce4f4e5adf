/*
 * Carries out a close request in two steps: a window that the policy keeps is hidden first, then
 * the visibility of the listed windows is collected and judged by a check that makes no calls on
 * the app.
 */
#include "shell/close_policy.h"

namespace marlune::shell {

CloseAction close_action(std::string_view label) {
  return label.starts_with("wyr-") ? CloseAction::Hide : CloseAction::Destroy;
}

bool nothing_left_visible(const std::vector<std::pair<std::string, bool>>& windows, std::string_view passed_over) {
  for (const auto& [label, visible] : windows) {
    if (!visible || label == "splash" || label == passed_over) continue;
    return false;
  }
  return true;
}

bool handle_close_request(AppHandle& app, std::string_view label) {
  // ready asks the splash to close before it shows main; going on from here could find no visible
  // window and exit during start-up.
  if (label == "splash") return false;
  const bool cancel = close_action(label) == CloseAction::Hide;
  if (cancel) app.hide(label);
  std::vector<std::pair<std::string, bool>> windows;
  for (auto& other : app.labels()) {
    bool visible = app.is_visible(other);
    windows.emplace_back(std::move(other), visible);
  }
  // A window about to be destroyed may still be listed as visible, so it is passed over; one that
  // was just hidden needs no exception.
  if (nothing_left_visible(windows, cancel ? std::string_view{} : label)) app.exit(0);
  return cancel;
}

}  // namespace marlune::shell
