/*
 * Checks EmbeddedAssets from two sides: the generated table is compared with the files under
 * MARLUNE_DIST_DIR, and small tables built here reach the fallbacks and the damaged streams. get()
 * looks up an exact key, while serve() first normalises the request and can fall back to the page.
 * The tests of the generated table share one instance through generated(). Media types, script
 * digests and PNG headers are checked along the way.
 */
#include "context/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace marlune {
namespace {

namespace fs = std::filesystem;

// Keys begin with a slash, and appending an absolute path with operator/ would replace the dist
// folder, so substr(1) drops it. A file that cannot be opened fails the test but still returns,
// with no bytes.
std::vector<std::uint8_t> read_dist_file(std::string_view key) {
  std::ifstream in(fs::path(MARLUNE_DIST_DIR) / fs::path(key.substr(1)), std::ios::binary);
  EXPECT_TRUE(in) << "no dist file for " << key;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Built on the first call and kept for the rest of the run, so the tests see one const table and
// cannot affect each other through it.
const EmbeddedAssets& generated() {
  static const EmbeddedAssets assets = EmbeddedAssets::from_generated();
  return assets;
}

// The page's own keys under /assets/ with this extension: the names carry a build
// hash. Surfaces loaded on first use have chunks of their own names beside them.
std::vector<std::string> hashed_keys(std::string_view extension) {
  std::vector<std::string> found;
  for (const AssetEntry& e : generated().entries()) {
    if (e.path.starts_with("/assets/index-") && e.path.ends_with(extension)) found.emplace_back(e.path);
  }
  return found;
}

// An ASSERT cannot be used in a function that returns a value, so a wrong count is only recorded.
// The placeholder key keeps front() from being called on an empty vector.
std::string bundle_key() {
  const auto found = hashed_keys(".js");
  EXPECT_EQ(found.size(), 1u) << "the page has one entry script";
  return found.empty() ? std::string("/assets/missing.js") : found.front();
}

struct LookupCase {
  const char* request;
  const char* served;
};

std::ostream& operator<<(std::ostream& os, const LookupCase& c) {
  return os << '"' << c.request << "\" -> " << c.served;
}

class GeneratedLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(GeneratedLookup, ServesTheEntryThePathRulesName) {
  const LookupCase& c = GetParam();
  const auto served = generated().serve(c.request);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->key, c.served);
  // The bytes are read afresh from dist, so a right key with wrongly unpacked content still fails.
  EXPECT_EQ(served->bytes, read_dist_file(c.served));
  EXPECT_EQ(served->media_type, media_type_for_key(c.served));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GeneratedLookup,
    testing::Values(LookupCase{"", "/index.html"}, LookupCase{"/", "/index.html"},
                    LookupCase{"//", "/index.html"}, LookupCase{"index.html", "/index.html"},
                    LookupCase{"/index.html", "/index.html"}, LookupCase{"/splash", "/splash.html"},
                    LookupCase{"/splash/", "/splash.html"}, LookupCase{"splash.html", "/splash.html"},
                    LookupCase{"\\splash.html", "/splash.html"}, LookupCase{"/logo-dark.png", "/logo-dark.png"},
                    // Unknown images and front-end routes get the page, not an error.
                    LookupCase{"/images/missing-logo.png", "/index.html"},
                    LookupCase{"/lettra/recent/42", "/index.html"}));

TEST(GeneratedAssets, BackslashesSeparateSegments) {
  const std::string bundle = bundle_key();
  // A key such as /assets/index-a1B2c3D4.js becomes assets\index-a1B2c3D4.js, so one lookup needs
  // both the missing leading slash and the separators put right.
  std::string windows_style = bundle.substr(1);
  std::replace(windows_style.begin(), windows_style.end(), '/', '\\');
  const auto served = generated().serve(windows_style);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->key, bundle);
  EXPECT_EQ(served->media_type, "text/javascript");
}

// The two key sets must be equal, so a dist file without an entry fails as well as an entry
// without a file. generic_string() gives forward slashes on every platform, which is the form the
// keys use.
TEST(GeneratedAssets, EveryDistFileIsAnEntryAndDecompressesToItsBytes) {
  std::set<std::string> dist_keys;
  for (const auto& f : fs::recursive_directory_iterator(MARLUNE_DIST_DIR)) {
    // Built with append: GCC 12 reports a false -Wrestrict for "literal" + string.
    if (f.is_regular_file()) dist_keys.insert(std::string("/").append(fs::relative(f.path(), MARLUNE_DIST_DIR).generic_string()));
  }
  std::set<std::string> entry_keys;
  for (const AssetEntry& e : generated().entries()) {
    entry_keys.emplace(e.path);
    const auto bytes = generated().get(e.path);
    ASSERT_TRUE(bytes.has_value()) << e.path;
    EXPECT_EQ(*bytes, read_dist_file(e.path)) << e.path;
  }
  EXPECT_EQ(entry_keys, dist_keys);
}

TEST(GeneratedAssets, HoldThePagesTheirBundleAndTheImages) {
  for (const char* key : {"/index.html", "/splash.html", "/logo-light.png", "/logo-dark.png", "/app-icon.png"}) {
    EXPECT_TRUE(generated().get(key).has_value()) << key;
  }
  // The page must name the very bundle and stylesheet that were embedded; the styles
  // are never split, so there is at most one sheet.
  const std::string page = text_of(*generated().get("/index.html"));
  // The page refers to the bundle relative to itself, so /assets/index-a1B2c3D4.js is looked for
  // as ./assets/index-a1B2c3D4.js. The quotes belong to the search, so a longer name that merely
  // contains this one does not match.
  EXPECT_NE(page.find("\"./" + bundle_key().substr(1) + "\""), std::string::npos);
  const auto sheets = hashed_keys(".css");
  EXPECT_LE(sheets.size(), 1u);
  for (const std::string& sheet : sheets) EXPECT_NE(page.find("\"./" + sheet.substr(1) + "\""), std::string::npos);
}

struct ImageCase {
  const char* key;
  std::uint32_t width, height;
};

std::ostream& operator<<(std::ostream& os, const ImageCase& c) { return os << c.key; }

class EmbeddedImage : public testing::TestWithParam<ImageCase> {};

// PNG stores its integers with the highest byte first: 00 00 06 7c gives 6 * 256 + 124 = 1660.
// Each shifted byte is widened first, as a byte of 0x80 or more shifted by 24 would not fit a
// signed int. The caller makes sure that four bytes exist from the offset on.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST_P(EmbeddedImage, IsAnRgbaPngOfItsSize) {
  const auto bytes = generated().get(GetParam().key);
  ASSERT_TRUE(bytes.has_value());
  // The 8 signature bytes and the whole IHDR chunk (4 length, 4 type, 13 data, 4 checksum) make
  // 33, so the fixed offsets read below, up to 25, lie inside the buffer.
  ASSERT_GE(bytes->size(), 33u);
  const std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes->begin()));
  // The chunk's length field fills bytes 8 to 11, which puts its type at 12, the width at 16 and
  // the height at 20.
  EXPECT_EQ(text_of({bytes->begin() + 12, bytes->begin() + 16}), "IHDR");
  EXPECT_EQ(be32(*bytes, 16), GetParam().width);
  EXPECT_EQ(be32(*bytes, 20), GetParam().height);
  EXPECT_EQ((*bytes)[24], 8) << "bit depth";
  EXPECT_EQ((*bytes)[25], 6) << "colour type RGBA";
}

INSTANTIATE_TEST_SUITE_P(Images, EmbeddedImage,
                         testing::Values(ImageCase{"/app-icon.png", 512, 512}, ImageCase{"/logo-light.png", 1660, 211},
                                         ImageCase{"/logo-dark.png", 1660, 211}));

TEST(GeneratedAssets, TwoGetsGiveEqualBytesInSeparateBuffers) {
  const std::string bundle = bundle_key();
  auto first = generated().get(bundle);
  auto second = generated().get(bundle);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  // Both buffers are alive here, so differing addresses do mean separate storage.
  EXPECT_NE(first->data(), second->data());
  // Each request owns its buffer: changing one leaves the next request untouched.
  (*first)[0] ^= 0xff;
  EXPECT_EQ(*generated().get(bundle), *second);
}

TEST(GeneratedAssets, GlobalScriptDigestIsOneSha256SourceAndNoPageHasItsOwn) {
  const auto digests = generated().script_digests("/index.html");
  ASSERT_EQ(digests.size(), 1u);
  // A SHA-256 digest has 32 bytes, which Base64 writes as 43 characters and one "=". The single
  // quotes are part of the source expression, and regex_match requires the whole string to fit.
  EXPECT_TRUE(std::regex_match(digests[0], std::regex("'sha256-[A-Za-z0-9+/]{43}='"))) << digests[0];
  EXPECT_EQ(generated().script_digests("/splash.html"), digests);
}

TEST(GeneratedAssets, ExactGetFindsNothingForAnUnknownKey) {
  EXPECT_FALSE(generated().get("/missing.png").has_value());
  EXPECT_FALSE(generated().get("index.html").has_value()) << "get() is the exact lookup; serve() normalises";
}

// A table of our own, to reach the fallbacks that dist/ has no file for. Every entry holds
// the same tiny stream; which entry answered shows in the served key.
constexpr std::uint8_t kX[] = {0x0f, 0x00, 0x80, 0x78, 0x03};  // Brotli for "x"
// The first three bytes of kX, so the stream stops before its end.
constexpr std::uint8_t kTruncated[] = {0x0f, 0x00, 0x80};
// All of kX and one byte more: input is left over after a complete stream.
constexpr std::uint8_t kTrailing[] = {0x0f, 0x00, 0x80, 0x78, 0x03, 0x00};
constexpr std::uint8_t kGarbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};

constexpr std::array<AssetEntry, 10> kFixture = {{
    {"/index.html", kX, 1},
    {"/guide.html", kX},
    {"/guide/index.html", kX},
    {"/docs/index.html", kX},
    {"/about.html", kX},
    {"/assets/app.css", kX},
    {"/truncated.js", kTruncated},
    {"/trailing.js", kTrailing},
    {"/garbage.js", kGarbage},
    {"/wrong-size.js", kX, 2},
}};

class FixtureLookup : public testing::TestWithParam<LookupCase> {};

// /docs has no .html entry and so reaches /docs/index.html, and /assets/missing.css fits nothing
// and ends at the page.
TEST_P(FixtureLookup, FallsBackInOrder) {
  const EmbeddedAssets assets(kFixture, "");
  const auto served = assets.serve(GetParam().request);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->key, GetParam().served);
  EXPECT_EQ(text_of(served->bytes), "x");
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, FixtureLookup,
                         testing::Values(LookupCase{"/about", "/about.html"}, LookupCase{"/docs", "/docs/index.html"},
                                         LookupCase{"/docs/", "/docs/index.html"},
                                         LookupCase{"docs\\index.html", "/docs/index.html"},
                                         LookupCase{"/guide", "/guide.html"},  // ".html" before "/index.html"
                                         LookupCase{"/assets/app.css/", "/assets/app.css"},
                                         LookupCase{"/assets/missing.css", "/index.html"}));

// The table does hold /index.html, yet serve() gives no value for these keys: an entry that is
// found but cannot be unpacked is not replaced by the page.
TEST(FixtureAssets, DamagedDataIsNotServedAsAnAsset) {
  const EmbeddedAssets assets(kFixture, "");
  for (const char* key : {"/truncated.js", "/trailing.js", "/garbage.js", "/wrong-size.js"}) {
    EXPECT_FALSE(assets.get(key).has_value()) << key;
    EXPECT_FALSE(assets.serve(key).has_value()) << key;
  }
}

// The last fallback needs an /index.html entry. Without one serve() has no value to give, not even
// for "/".
TEST(FixtureAssets, WithoutAPageAnUnknownPathFails) {
  const std::array<AssetEntry, 1> only_css = {{{"/assets/app.css", kX}}};
  const EmbeddedAssets assets(only_css, "");
  EXPECT_FALSE(assets.serve("/").has_value());
  EXPECT_FALSE(assets.serve("/assets/other.css").has_value());
  EXPECT_TRUE(assets.script_digests("/index.html").empty());
}

struct TypeCase {
  const char* key;
  const char* type;
};

std::ostream& operator<<(std::ostream& os, const TypeCase& c) { return os << c.key; }

class MediaType : public testing::TestWithParam<TypeCase> {};

TEST_P(MediaType, FollowsTheExtension) { EXPECT_EQ(media_type_for_key(GetParam().key), GetParam().type); }

// Case does not matter, so /LOGO.PNG is a PNG. Only a dot in the last segment starts an extension:
// /dir.d/noextension has none and gets the general binary type.
INSTANTIATE_TEST_SUITE_P(
    Extensions, MediaType,
    testing::Values(TypeCase{"/index.html", "text/html"}, TypeCase{"/assets/index-a1B2c3D4.js", "text/javascript"},
                    TypeCase{"/assets/index-a1B2c3D4.css", "text/css"}, TypeCase{"/logo-light.png", "image/png"},
                    TypeCase{"/LOGO.PNG", "image/png"}, TypeCase{"/mark.svg", "image/svg+xml"},
                    TypeCase{"/data/presets.json", "application/json"}, TypeCase{"/fonts/lora.woff2", "font/woff2"},
                    TypeCase{"/noextension", "application/octet-stream"},
                    TypeCase{"/dir.d/noextension", "application/octet-stream"}));

}  // namespace
}  // namespace marlune
