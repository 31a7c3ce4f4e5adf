/*
 * Tests the JSON text on both sides of the bridge: requests from the page are repaired, checked
 * for depth and parsed, and results are written as an envelope with ok and either value or error.
 * Bad input must not throw on either side: a lone surrogate or a stray byte becomes U+FFFD, and a
 * malformed request gives an empty result. The last tests concern size, both how long answers are
 * built and which ones count as large.
 */
#include "commands/envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marlune {
namespace {

struct SurrogateCase {
  // Also becomes the test's name, where GoogleTest allows only letters, digits and underscores.
  const char* name;
  const char* json;
  const char* repaired;
};

class LoneSurrogates : public ::testing::TestWithParam<SurrogateCase> {};

TEST_P(LoneSurrogates, BecomeReplacementCharacters) {
  EXPECT_EQ(repair_lone_surrogates(GetParam().json), GetParam().repaired);
}

INSTANTIATE_TEST_SUITE_P(
    Envelope, LoneSurrogates,
    ::testing::Values(SurrogateCase{"lone_high_at_end", R"("Trip \ud83d")", R"("Trip \ufffd")"},
                      SurrogateCase{"lone_low", R"("\udc00x")", R"("\ufffdx")"},
                      SurrogateCase{"pair_kept", R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
                      SurrogateCase{"pair_in_upper_case_kept", R"("\uD83D\uDE00")", R"("\uD83D\uDE00")"},
                      SurrogateCase{"two_highs", R"("\ud83d\ud83d\ude00")", R"("\ufffd\ud83d\ude00")"},
                      SurrogateCase{"high_then_other_escape", R"("\ud83d\u0041")", R"("\ufffd\u0041")"},
                      SurrogateCase{"escaped_backslash_is_not_an_escape", R"("\\ud83d")", R"("\\ud83d")"},
                      SurrogateCase{"ordinary_escapes_kept", R"("a\"b\n\u00e9")", R"("a\"b\n\u00e9")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Envelope, RequestWithLoneSurrogateInArgsIsAcceptedWithReplacement) {
  auto request = parse_bridge_request(
      R"({"cmd":"plugin:store|set","args":{"key":"recents","value":[{"title":"Trip \ud83d","path":"/x"}]}})");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->name, "plugin:store|set");
  EXPECT_EQ(request->args["value"][0]["title"], "Trip \xEF\xBF\xBD");
  EXPECT_EQ(request->args["value"][0]["path"], "/x");
}

TEST(Envelope, RequestsThatAreNotCommandsAreRefused) {
  // The last body lacks its closing brace. The others are empty, not JSON, not an object, without
  // a cmd, or with a cmd that is not a string.
  for (const char* body : {"", "nope", "[]", R"({"args":{}})", R"({"cmd":3})", R"({"cmd":"x")"})
    EXPECT_FALSE(parse_bridge_request(body)) << body;
  auto bare = parse_bridge_request(R"({"cmd":"ready"})");
  ASSERT_TRUE(bare);
  // Absent arguments become an empty object, so later code can look up keys without a special
  // case.
  EXPECT_EQ(bare->args, Json::object());
}

TEST(Envelope, ARequestNestedDeeperThanTheBoundIsRefusedUnparsed) {
  // The request and its args object take two levels, so depth - 2 arrays bring the total to depth.
  // For a depth of 5 that is three arrays.
  auto nested = [](std::size_t depth) {
    // The request object itself is the first level.
    return R"({"cmd":"plugin:store|set","args":{"key":"k","value":)" + std::string(depth - 2, '[') +
           std::string(depth - 2, ']') + "}}";
  };
  EXPECT_TRUE(parse_bridge_request(nested(kMostJsonDepth)));
  EXPECT_FALSE(parse_bridge_request(nested(kMostJsonDepth + 1)));
  EXPECT_FALSE(parse_bridge_request(nested(100'000)));
  // Brackets inside a text are not nesting.
  EXPECT_TRUE(parse_bridge_request(R"({"cmd":"x","args":{"t":")" + std::string(100'000, '[') + R"(\"{"}})"));
}

TEST(Envelope, TextIsTheEnvelopeAndNeverThrows) {
  EXPECT_EQ(envelope_text(CommandResult::ok(Json::array({1, "a"}))), R"({"ok":true,"value":[1,"a"]})");
  EXPECT_EQ(envelope_text(CommandResult::ok()), R"({"ok":true,"value":null})");
  // The expected text contains a parenthesis followed by a quote, which would end a plain raw
  // string, hence the J delimiter.
  EXPECT_EQ(envelope_text(CommandResult::fail("No such file (os error 2)")),
            R"J({"ok":false,"error":"No such file (os error 2)"})J");
  EXPECT_EQ(envelope_text(CommandResult::ok("bad\xff")), "{\"ok\":true,\"value\":\"bad\xEF\xBF\xBD\"}");
  EXPECT_EQ(envelope_text(CommandResult::fail("bad\xff")), "{\"ok\":false,\"error\":\"bad\xEF\xBF\xBD\"}");
}

TEST(Envelope, ALongTextIsWrittenIntoOneBufferOfItsSize) {
  const std::size_t size = 32u << 20;
  const std::string text = envelope_text(CommandResult::ok(std::string(size, 'x')));
  ASSERT_EQ(text.size(), size + std::string(R"({"ok":true,"value":""})").size());
  // A buffer grown by doubling on the way would have held up to twice the answer.
  EXPECT_LT(text.capacity(), size + 4096);
}

// A long text is serialised in pieces: every sequence, well-formed or not, that
// straddles a piece's end must come out as the whole text's serialisation gives it.
TEST(Envelope, ALongTextComesOutAsTheWholeTextWouldWhereverItsPiecesEnd) {
  // Whole sequences of two, three and four bytes, the same kind cut short, stray continuation
  // bytes, bytes that UTF-8 never uses, an encoded surrogate, and characters that JSON must
  // escape. The NULs need an explicit length, or the string would end at the first.
  const std::vector<std::string> middles = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF0\x9F\x98", "\xE2\x82", "\xC3",
      "\x80\x80\x80\x80\x80\x80", "\xFF\xFE", "\xED\xA0\x80", "\"\\\n\x01", std::string("\0\0", 2)};
  for (const std::string& middle : middles) {
    // With shift 0 the sequence starts right at the boundary; with shift 2 two of its bytes lie
    // before it, which splits the four-byte form in the middle.
    for (std::size_t shift = 0; shift < 8; ++shift) {
      // The piece boundary falls at 1 MiB; place the sequence across it in every way.
      std::string text(std::size_t(1 << 20) - shift, 'a');
      text += middle;
      text += "b";
      const std::string whole = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
      EXPECT_EQ(envelope_text(CommandResult::ok(text)), "{\"ok\":true,\"value\":" + whole + "}")
          << "shift " << shift << ", " << middle.size() << " bytes";
    }
  }
}

// Both a long string and an array of many small values count as large. An error does not, even at
// 1 MiB.
TEST(Envelope, LargeAnswersAreTold) {
  EXPECT_FALSE(is_large_answer(CommandResult::ok("small")));
  EXPECT_TRUE(is_large_answer(CommandResult::ok(std::string(1 << 20, 'x'))));
  EXPECT_TRUE(is_large_answer(CommandResult::ok(Json(std::vector<int>(50000, 1)))));
  EXPECT_FALSE(is_large_answer(CommandResult::fail(std::string(1 << 20, 'x'))));
}

}  // namespace
}  // namespace marlune
