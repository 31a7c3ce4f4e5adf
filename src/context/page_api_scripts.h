// The page-side API scripts the platform installs in every page.
#pragma once

#include <span>
#include <string_view>

namespace marlune {

// Eight scripts: the core API, then the dialog, file-system, OS, process, opener,
// store and updater services.
std::span<const std::string_view> page_api_scripts();

}  // namespace marlune
