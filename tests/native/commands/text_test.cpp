/*
 * Checks two text functions on raw UTF-8 bytes: unicode_lower, whose result can be longer than its
 * input and depends on neighbouring letters for sigma, and to_valid_utf8, which puts U+FFFD in
 * place of bytes that form no character.
 */
#include "commands/text.h"

#include <gtest/gtest.h>

#include <string>

namespace marlune {
namespace {

TEST(UnicodeLower, DefaultFullMappingsAndFinalSigma) {
  // Some literals are split because a hex escape swallows every hex digit after it: "\x89CLAIR"
  // would read the C as part of the number.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC xyz 09", "abc xyz 09"},
      {"\xC3\x89" "CLAIR", "\xC3\xA9" "clair"},                                      // ÉCLAIR
      {"\xC4\xB0", "i\xCC\x87"},                                                     // İ becomes two
      {"Stra\xC3\x9F" "e", "stra\xC3\x9F" "e"},                                      // ß stays
      {"\xC7\x85", "\xC7\x86"},                                                      // ǅ
      {"\xCE\xA3", "\xCF\x83"},                                                      // Σ alone
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},                      // ΣΑΣ
      {"\xCE\x91\xCE\xA3 \xCE\x92", "\xCE\xB1\xCF\x82 \xCE\xB2"},                    // ΑΣ Β
      {"\xCE\x91\xCE\xA3'\xCE\x92", "\xCE\xB1\xCF\x83'\xCE\xB2"},                    // ΑΣ'Β: ' is ignorable
      {"\xCE\x91\xCE\xA3'", "\xCE\xB1\xCF\x82'"},                                    // ΑΣ'
      {"\xCE\x91\xCE\xA3\xCE\x91", "\xCE\xB1\xCF\x83\xCE\xB1"},                      // ΑΣΑ
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                                      // Deseret
  };
  for (const auto& c : cases) EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
}

// A cut-off but so far valid sequence counts as one part, so F0 9F 98 gives one replacement. ED A0
// 80 would be a surrogate: A0 may not follow ED, so each of the three bytes is replaced alone.
TEST(ToValidUtf8, EachIllFormedPartBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain \xE2\x82\xAC", "plain \xE2\x82\xAC"},
      {"\xC3", r},
      {"a\xE2\x82" "b", "a" + r + "b"},
      {"\xF0\x9F\x98", r},
      {"\xED\xA0\x80", r + r + r},
      {"\xC0\xAF", r + r},
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xFF", r},
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace marlune
