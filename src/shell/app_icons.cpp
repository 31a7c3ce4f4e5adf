/*
 * Passes the slug to app_window_icon_rgba and returns its answer unchanged.
 */
#include "shell/app_icons.h"

#include "context/app_window_icons.h"

namespace marlune::shell {

std::optional<RgbaImage> app_window_icon(std::string_view slug) { return app_window_icon_rgba(slug); }

}  // namespace marlune::shell
