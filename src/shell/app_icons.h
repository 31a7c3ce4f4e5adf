// The five app windows' own 256 x 256 icons.
#pragma once

#include "context/app_context.h"

#include <optional>
#include <string_view>

namespace marlune::shell {

// The icon of an app slug; nothing for any other text.
std::optional<RgbaImage> app_window_icon(std::string_view slug);

}  // namespace marlune::shell
