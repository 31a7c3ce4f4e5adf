#include "context/page_api_scripts.h"

#include <array>

namespace marlune {

namespace {
constexpr std::array<std::string_view, 8> kScripts = {"", "", "", "", "", "", "", ""};
}

std::span<const std::string_view> page_api_scripts() { return kScripts; }

}  // namespace marlune
