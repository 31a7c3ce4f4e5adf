#include "commands/text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace marlune {
namespace {

bool ascii_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & 0x8080808080808080ULL) == 0;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

constexpr const char kReplacement[] = "\xEF\xBF\xBD";

// ICU's UTF-8 macros index with int32_t: longer texts go in slices. A slice ends only
// between whole sequences, so no sequence is judged cut short at a slice's end.
constexpr std::size_t kSlice = std::size_t(1) << 30;

std::size_t slice_end(std::string_view bytes, std::size_t at) {
  if (bytes.size() - at <= kSlice) return bytes.size();
  std::size_t end = at + kSlice;
  // Back up over continuation bytes to the lead of the sequence that straddles the cut.
  for (int k = 0; k < 3 && end > at && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80; ++k) --end;
  return end;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const char* p = bytes.data();
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = slice_end(bytes, at);
    const auto length = static_cast<std::int32_t>(end - at);
    const auto* s = reinterpret_cast<const std::uint8_t*>(p + at);
    std::int32_t i = 0;
    while (i < length) {
      if (i + 8 <= length && ascii_word(p + at + i)) {
        i += 8;
        continue;
      }
      UChar32 c;
      U8_NEXT(s, i, length, c);
      if (c < 0) return false;
    }
    at = end;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = slice_end(bytes, at);
    const auto length = static_cast<std::int32_t>(end - at);
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    std::int32_t i = 0;
    while (i < length) {
      const std::int32_t start = i;
      UChar32 c;
      // A maximal ill-formed subpart is one error, as u_strFromUTF8WithSub counts them.
      U8_NEXT(s, i, length, c);
      if (c < 0) out += kReplacement;
      else out.append(bytes.data() + at + start, std::size_t(i - start));
    }
    at = end;
  }
  return out;
}

std::string unicode_lower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  if (is_ascii(utf8)) {
    for (char c : utf8) out.push_back(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
    return out;
  }
  // The root locale: no language's own rules; full mappings and Final_Sigma apply.
  const std::string valid = to_valid_utf8(utf8);
  if (valid.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return valid;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(valid.data(), static_cast<std::int32_t>(valid.size())), sink,
                            nullptr, status);
  if (U_FAILURE(status)) return valid;
  return out;
}

}  // namespace marlune
