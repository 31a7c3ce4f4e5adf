/*
 * Looks the code up in std::system_category, so callers pass errno values unchanged.
 */
#include "commands/os_error.h"

#include <system_error>

namespace marlune {

std::string os_error_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace marlune
