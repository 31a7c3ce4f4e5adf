/*
 * Encodes and decodes the two JSON messages of the dialog helper, the request and the answer with
 * the chosen files, and feeds both decoders broken text. Decoding is all or nothing: a message
 * comes back equal to what was sent, or the result is empty. Answers carry paths as file URLs,
 * which lets names that are not valid UTF-8 pass through JSON. Both decoders also refuse text
 * nested deeper than kMostJsonDepth, even in a member they otherwise ignore.
 */
#include "platform/dialog_process.h"

#include <gtest/gtest.h>

namespace marlune::platform {
namespace {

// Gives the same reply for every path, so the options built here don't depend on what the disk
// holds.
bool no_folder(const std::string&) { return false; }

TEST(DialogRequest, ComesBackAsSent) {
  std::vector<HelperRequest> requests;
  requests.push_back({dialog_options({DialogKind::Save, false, false, {{"CSV", {"csv"}}}, "/home/u/Plan/Q1 é.csv"},
                                     no_folder),
                      0x4a00007, "marlune"});
  // A parent of 0 and an empty program are values to be kept, not signs of a missing member.
  requests.push_back({dialog_options({DialogKind::Open, true, false, open_files_types(), {}}, no_folder), 0, ""});
  DialogOptions folder = dialog_options({DialogKind::Open, false, true, {}, {}}, no_folder);
  folder.name = "Plan/é 1.txt";
  // 1 << 40 doesn't fit in 32 bits, so a parent narrowed on the way would come back different.
  requests.push_back({folder, std::uint64_t(1) << 40, "marlune"});
  for (const HelperRequest& request : requests) {
    auto decoded = decode_request(encode_request(request));
    ASSERT_TRUE(decoded) << encode_request(request);
    EXPECT_EQ(*decoded, request) << encode_request(request);
  }
}

TEST(DialogRequest, AnythingElseIsRefused) {
  const std::string good = encode_request({dialog_options({}, no_folder), 7, "marlune"});
  // Shows that the unchanged request decodes, so each refusal below comes from the one member
  // altered in its copy.
  ASSERT_TRUE(decode_request(good));
  for (const char* text : {"", "{", "[]", R"({"options":{},"parent":7,"program":"marlune"})",
                           R"({"parent":7,"program":"marlune"})"})
    EXPECT_FALSE(decode_request(text)) << text;
  Json json = Json::parse(good);
  for (auto [key, value] : std::vector<std::pair<const char*, Json>>{{"parent", -1}, {"parent", "7"}, {"program", 1}}) {
    Json bad = json;
    bad[key] = value;
    EXPECT_FALSE(decode_request(bad.dump())) << bad.dump();
  }
  // Among these are a filter without patterns and one whose pattern is a number, so the check has
  // to reach inside the list.
  for (auto [key, value] : std::vector<std::pair<const char*, Json>>{
           {"kind", "print"}, {"multiple", 1}, {"filters", "csv"}, {"filters", Json::array({{{"name", "CSV"}}})},
           {"filters", Json::array({{{"name", "CSV"}, {"patterns", {1}}}})}, {"folder", nullptr}}) {
    Json bad = json;
    bad["options"][key] = value;
    EXPECT_FALSE(decode_request(bad.dump())) << bad.dump();
  }
}

// Nested past the depth every JSON reader of the program takes: refused, not built.
std::string nested(std::size_t depth, std::string_view inner = "") {
  // nested(2, "x") gives [[x]]; with no inner text the innermost array is empty, and the nesting
  // is still exactly depth.
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(DialogRequest, ADeepRequestIsRefused) {
  const std::string good = encode_request({dialog_options({}, no_folder), 7, "marlune"});
  for (const std::size_t depth : {std::size_t(kMostJsonDepth), std::size_t(60'000)}) {
    const std::string deep_options = R"({"options":)" + nested(depth) + R"(,"parent":7,"program":"marlune"})";
    // Drops the closing brace of a good request to append one more member, so only the nesting can
    // be the cause of a refusal.
    const std::string deep_member = good.substr(0, good.size() - 1) + R"(,"extra":)" + nested(depth) + "}";
    EXPECT_FALSE(decode_request(deep_options)) << depth;
    EXPECT_FALSE(decode_request(deep_member)) << depth;
  }
  // The object adds a level, so kMostJsonDepth - 1 arrays land exactly on the bound and are
  // accepted. It also shows that an unknown member by itself is no reason to refuse.
  EXPECT_TRUE(decode_request(good.substr(0, good.size() - 1) + R"(,"extra":)" + nested(kMostJsonDepth - 1) + "}"));
}

TEST(DialogAnswer, ComesBackByteForByte) {
  // The empty list must come back as an empty list, not as a refusal. A literal %20 must not turn
  // into a space, and the bytes e9 and ff are not UTF-8, so they need percent encoding to travel
  // in JSON.
  const std::vector<std::vector<std::string>> answers = {
      {},
      {"/home/u/Documents/report.csv"},
      {"/tmp/a b#1%20.txt", "/tmp/é/\"q\"?.md", std::string("/tmp/latin-\xe9-\xff.txt")},
  };
  for (const auto& paths : answers) EXPECT_EQ(decode_answer(encode_answer(paths)), paths) << encode_answer(paths);
}

// A helper that crashed, was killed half-way or printed something else answers no
// files at all: never a wrong or shortened path.
TEST(DialogAnswer, AnythingButAWholeAnswerIsRefused) {
  const std::string whole = encode_answer({"/tmp/a.txt", "/tmp/b.txt"});
  // Besides cut-off and wrongly typed texts, this refuses plain paths, other URL schemes and file
  // URLs that name a host.
  for (const std::string& text : std::vector<std::string>{
           "", whole.substr(0, whole.size() - 3), "null", R"(["file:///tmp/a.txt"])", R"({"files":"file:///tmp/a"})",
           R"({"files":[3]})", R"({"files":["/tmp/a.txt"]})", R"({"files":["https://example.invalid/a.txt"]})",
           R"({"files":["file://elsewhere/tmp/a.txt"]})", R"({"files":["file:///tmp/a.txt"]} trailing)"})
    EXPECT_FALSE(decode_answer(text)) << text;
  // A newline after the object is only whitespace to JSON and is accepted, unlike the trailing
  // word above.
  EXPECT_EQ(decode_answer(whole + "\n"), (std::vector<std::string>{"/tmp/a.txt", "/tmp/b.txt"}));
}

TEST(DialogAnswer, ADeepAnswerIsRefused) {
  for (const std::size_t depth : {std::size_t(kMostJsonDepth), std::size_t(200'000)}) {
    EXPECT_FALSE(decode_answer(R"({"files":)" + nested(depth, R"("file:///tmp/a.txt")") + "}")) << depth;
    // The file list is valid here, yet the deep extra member makes the whole answer refused
    // instead of yielding the path.
    EXPECT_FALSE(decode_answer(R"({"files":["file:///tmp/a.txt"],"more":)" + nested(depth) + "}")) << depth;
  }
}

}  // namespace
}  // namespace marlune::platform
