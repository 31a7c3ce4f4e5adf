#include "commands/envelope.h"

#include <gtest/gtest.h>

namespace marlune {
namespace {

struct SurrogateCase {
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
  for (const char* body : {"", "nope", "[]", R"({"args":{}})", R"({"cmd":3})", R"({"cmd":"x")"})
    EXPECT_FALSE(parse_bridge_request(body)) << body;
  auto bare = parse_bridge_request(R"({"cmd":"ready"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->args, Json::object());
}

TEST(Envelope, TextIsTheEnvelopeAndNeverThrows) {
  EXPECT_EQ(envelope_text(CommandResult::ok(Json::array({1, "a"}))), R"({"ok":true,"value":[1,"a"]})");
  EXPECT_EQ(envelope_text(CommandResult::ok()), R"({"ok":true,"value":null})");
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

TEST(Envelope, LargeAnswersAreTold) {
  EXPECT_FALSE(is_large_answer(CommandResult::ok("small")));
  EXPECT_TRUE(is_large_answer(CommandResult::ok(std::string(1 << 20, 'x'))));
  EXPECT_TRUE(is_large_answer(CommandResult::ok(Json(std::vector<int>(50000, 1)))));
  EXPECT_FALSE(is_large_answer(CommandResult::fail(std::string(1 << 20, 'x'))));
}

}  // namespace
}  // namespace marlune
