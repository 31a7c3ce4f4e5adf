#include "shell/app_icons.h"

namespace marlune::shell {

// The icons are drawn with the app windows' own work; until then app windows keep
// the default window icon.
std::optional<RgbaImage> app_window_icon(std::string_view) { return std::nullopt; }

}  // namespace marlune::shell
