#include "commands/text.h"

#include "commands/unicode_lower_data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace marlune {
namespace {

// Length of the well-formed sequence that starts at p[0], or 0 when it is
// ill-formed; then *bad is the length of its maximal ill-formed subpart.
std::size_t sequence_length(const unsigned char* p, std::size_t n, std::size_t* bad) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // U+D800..U+DFFF are not characters
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    *bad = 1;
    return 0;
  }
  if (n < 2 || p[1] < lo || p[1] > hi) {
    *bad = 1;
    return 0;
  }
  for (std::size_t k = 2; k <= need; ++k) {
    if (n <= k || (p[k] & 0xC0) != 0x80) {
      *bad = k;
      return 0;
    }
  }
  return need + 1;
}

std::uint32_t decode(const unsigned char* p, std::size_t len) {
  switch (len) {
    case 1: return p[0];
    case 2: return (std::uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3: return (std::uint32_t(p[0] & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
      return (std::uint32_t(p[0] & 0x07) << 18) | (std::uint32_t(p[1] & 0x3F) << 12) |
             (std::uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
  }
}

void encode(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

bool ascii_word(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & 0x8080808080808080ULL) == 0;
}

unicode_data::CaseClass case_class(std::uint32_t cp) {
  using unicode_data::kCaseRanges;
  const auto* end = kCaseRanges + unicode_data::kCaseRangesCount;
  const auto* it = std::upper_bound(kCaseRanges, end, cp,
                                    [](std::uint32_t c, const unicode_data::CaseRange& r) { return c < r.first; });
  if (it == kCaseRanges) return unicode_data::CaseClass::other;
  --it;
  return cp <= it->last ? it->cls : unicode_data::CaseClass::other;
}

// Final_Sigma: a cased letter before (skipping case-ignorables) and none after.
bool is_final_sigma(const std::vector<std::uint32_t>& cps, std::size_t i) {
  using unicode_data::CaseClass;
  std::size_t j = i;
  CaseClass before = CaseClass::other;
  while (j > 0) {
    before = case_class(cps[--j]);
    if (before != CaseClass::ignorable) break;
  }
  if (before != CaseClass::cased) return false;
  for (std::size_t k = i + 1; k < cps.size(); ++k) {
    const CaseClass after = case_class(cps[k]);
    if (after != CaseClass::ignorable) return after != CaseClass::cased;
  }
  return true;
}

void append_lower(std::uint32_t cp, std::string& out) {
  using namespace unicode_data;
  const auto* singles_end = kLowerSingles + kLowerSinglesCount;
  const auto* s = std::lower_bound(kLowerSingles, singles_end, cp,
                                   [](const LowerSingle& m, std::uint32_t c) { return m.from < c; });
  if (s != singles_end && s->from == cp) {
    encode(s->to, out);
    return;
  }
  const auto* doubles_end = kLowerDoubles + kLowerDoublesCount;
  const auto* d = std::lower_bound(kLowerDoubles, doubles_end, cp,
                                   [](const LowerDouble& m, std::uint32_t c) { return m.from < c; });
  if (d != doubles_end && d->from == cp) {
    encode(d->to_first, out);
    encode(d->to_second, out);
    return;
  }
  encode(cp, out);
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && ascii_word(p + i)) {
      i += 8;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t len = sequence_length(p + i, n - i, &bad);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n + 8);
  std::size_t i = 0;
  while (i < n) {
    std::size_t bad = 0;
    const std::size_t len = sequence_length(p + i, n - i, &bad);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
  return out;
}

std::string unicode_lower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) {
    for (char c : utf8) out.push_back(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
    return out;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::vector<std::uint32_t> cps;
  cps.reserve(n);
  for (std::size_t i = 0; i < n;) {
    std::size_t bad = 0;
    const std::size_t len = sequence_length(p + i, n - i, &bad);
    if (len == 0) {
      cps.push_back(0xFFFD);
      i += bad;
    } else {
      cps.push_back(decode(p + i, len));
      i += len;
    }
  }
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const std::uint32_t cp = cps[i];
    if (cp < 0x80) {
      out.push_back(cp >= 'A' && cp <= 'Z' ? char(cp + ('a' - 'A')) : char(cp));
    } else if (cp == 0x03A3) {
      encode(is_final_sigma(cps, i) ? 0x03C2 : 0x03C3, out);
    } else {
      append_lower(cp, out);
    }
  }
  return out;
}

}  // namespace marlune
