// UTF-8 checks and conversions for file contents and file names.
#pragma once

#include <string>
#include <string_view>

namespace marlune {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Valid UTF-8 for any bytes: each maximal ill-formed subsequence becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Unicode default lower-casing of valid UTF-8: full mappings (one character may
// become two) and the Final_Sigma rule, no language-specific rules.
std::string unicode_lower(std::string_view utf8);

}  // namespace marlune
