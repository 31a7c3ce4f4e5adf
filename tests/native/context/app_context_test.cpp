/*
 * Checks the application record and the parts it is built from: version and URL parsing, the
 * window table, plugin settings, the default icon and the embedded assets. The parts are tested
 * alone first, then build_app_context is checked for putting them together. Expected values are
 * written out here a second time, so a changed constant must be changed in both places. For the
 * large data the tests compare addresses as well as content, to show that it is shared and not
 * copied.
 */
#include "context/app_context.h"

#include "context/default_window_icon.h"
#include "context/deployment.h"
#include "context/page_api_scripts.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace marlune {
namespace {

// ---- semantic versions

struct Ordered {
  const char* lower;
  const char* higher;
};

// Lets GoogleTest print a failing pair as text instead of as two pointers.
std::ostream& operator<<(std::ostream& os, const Ordered& o) { return os << o.lower << " < " << o.higher; }

class SemVerOrder : public testing::TestWithParam<Ordered> {};

// Checks the order from both sides, so that an operator answering true for either order would be
// caught.
TEST_P(SemVerOrder, LowerRanksBelowHigher) {
  const SemVer lower = SemVer::parse(GetParam().lower);
  const SemVer higher = SemVer::parse(GetParam().higher);
  EXPECT_LT(lower, higher);
  EXPECT_GT(higher, lower);
  EXPECT_NE(lower, higher);
}

// Number parts compare as numbers, so 0.9.0 is below 0.10.0 and beta.2 below beta.11, where text
// order would say the opposite. A pre-release ranks below its release, a shorter list below its
// longer continuation, and a number below a word. The last pair has 20 and 21 digits, too large
// for 64 bits, so such parts cannot be compared by converting them to that type.
INSTANTIATE_TEST_SUITE_P(
    Precedence, SemVerOrder,
    testing::Values(Ordered{"0.4.9", "0.5.0"}, Ordered{"0.5.0", "0.5.1"}, Ordered{"0.5.0", "1.0.0"},
                    Ordered{"0.9.0", "0.10.0"}, Ordered{"1.0.0-alpha", "1.0.0"},
                    Ordered{"1.0.0-alpha", "1.0.0-alpha.1"}, Ordered{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                    Ordered{"1.0.0-beta.2", "1.0.0-beta.11"}, Ordered{"1.0.0-beta.11", "1.0.0-rc.1"},
                    Ordered{"1.0.0-rc.1", "1.0.0"}, Ordered{"1.0.0-9", "1.0.0-10"},
                    Ordered{"1.0.0-99999999999999999999", "1.0.0-100000000000000000000"}));

TEST(SemVer, ParsesEveryPartAndPrintsItBack) {
  // Just the first hyphen starts the pre-release part; the one in "x-y" belongs to it. Leading
  // zeros are kept in the build part, so "007" must print back unchanged.
  const SemVer v = SemVer::parse("12.0.345-rc.1.x-y+build.007");
  EXPECT_EQ(v.major, 12u);
  EXPECT_EQ(v.minor, 0u);
  EXPECT_EQ(v.patch, 345u);
  EXPECT_EQ(v.pre, "rc.1.x-y");
  EXPECT_EQ(v.build, "build.007");
  EXPECT_EQ(v.to_string(), "12.0.345-rc.1.x-y+build.007");
}

TEST(SemVer, BuildMetadataTakesNoPartInPrecedence) {
  // "zzz" sorts after "aaa", so this would fail if the build text were compared before the
  // pre-release part.
  EXPECT_LT(SemVer::parse("1.0.0-rc.1+zzz"), SemVer::parse("1.0.0+aaa"));
  EXPECT_EQ(SemVer::parse("1.0.0+aaa"), SemVer::parse("1.0.0+aaa"));
}

class SemVerRejects : public testing::TestWithParam<const char*> {};

TEST_P(SemVerRejects, WithTheTextInTheError) {
  try {
    SemVer::parse(GetParam());
    // FAIL returns from the test and throws nothing by default, so the handler below does not
    // swallow it. An exception of another type is not caught here and fails the test.
    FAIL() << "parsed " << GetParam();
  } catch (const std::invalid_argument& err) {
    // The text is looked for with its quotes, which gives the empty input something to find as
    // well.
    EXPECT_NE(std::string(err.what()).find(std::string("\"") + GetParam() + "\""), std::string::npos) << err.what();
  }
}

// The last entry is 2 to the power of 64, one more than an unsigned 64-bit number holds, and must
// be refused rather than wrap to 0. Leading zeros are refused in "01.2.3" and "1.2.3-01", though
// the build part may have them.
INSTANTIATE_TEST_SUITE_P(Malformed, SemVerRejects,
                         testing::Values("", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.x", "1..3",
                                         " 1.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b", "1.2.3+",
                                         "1.2.3+a+b", "-1.2.3", "18446744073709551616.0.0"));

// ---- URLs

TEST(Url, ParsesTheDevelopmentServerAddress) {
  const Url url = Url::parse("http://localhost:1420/");
  EXPECT_EQ(url.scheme, "http");
  EXPECT_EQ(url.host, "localhost");
  EXPECT_EQ(url.port, 1420);
  EXPECT_EQ(url.path, "/");
  EXPECT_EQ(url.to_string(), "http://localhost:1420/");
  // The scheme is put into lower case and a missing path becomes "/". With no port given, none is
  // printed.
  EXPECT_EQ(Url::parse("HTTPS://example.org").to_string(), "https://example.org/");
}

class UrlRejects : public testing::TestWithParam<const char*> {};

TEST_P(UrlRejects, Malformed) { EXPECT_THROW(Url::parse(GetParam()), std::invalid_argument); }

// The port rows mark the limits: 0 and 65536 lie just outside the range 1 to 65535, an empty port
// after the colon is refused, and so is one with a letter in it. Spaces are refused in host and
// path.
INSTANTIATE_TEST_SUITE_P(Malformed, UrlRejects,
                         testing::Values("", "localhost:1420", "://localhost/", "1http://localhost/", "http://",
                                         "http://:1420/", "http://localhost:/", "http://localhost:0/",
                                         "http://localhost:65536/", "http://localhost:14x0/", "http://local host/",
                                         "http://localhost/a b"));

// ---- window table

struct Row {
  const char* label;
  const char* url;
  const char* title;
  double width, height;
  // nullopt stands for a window without a minimum size, which is not the same as a minimum of 0.
  std::optional<double> min_width, min_height;
  bool center, resizable, visible, transparent, always_on_top, skip_taskbar;
};

// The order is part of what is checked: row i is compared with entry i of the built table, so
// moving a window there fails its rows here.
constexpr Row kRows[] = {
    {"splash", "splash.html", "Pelmora Marlune", 460, 320, std::nullopt, std::nullopt, true, false, true, true, true, true},
    {"main", "index.html", "Pelmora Marlune", 1280, 800, 900, 600, false, true, false, false, false, false},
    // The app titles are spelled out in UTF-8 so that a hyphen or en dash would show.
    {"wyr-lettra", "index.html", "Lettra \xE2\x80\x94 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-ravelle", "index.html", "Ravelle \xE2\x80\x94 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-tallix", "index.html", "Tallix \xE2\x80\x94 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-jotta", "index.html", "Jotta \xE2\x80\x94 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-hollin", "index.html", "Hollin \xE2\x80\x94 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
};

class WindowRow : public testing::TestWithParam<std::size_t> {};

TEST_P(WindowRow, MatchesTheTable) {
  const auto table = build_window_table();
  // Must come before the indexing below, which would read past the end if the built table were
  // shorter.
  ASSERT_EQ(table.size(), std::size(kRows));
  const Row& want = kRows[GetParam()];
  const WindowConfig& w = table[GetParam()];
  EXPECT_EQ(w.label, want.label);
  EXPECT_EQ(w.url, want.url);
  EXPECT_EQ(w.title, want.title);
  EXPECT_EQ(w.width, want.width);
  EXPECT_EQ(w.height, want.height);
  // Both minimum sizes are compared as optionals, so a missing minimum matches just an entry that
  // has none.
  EXPECT_EQ(w.minWidth, want.min_width);
  EXPECT_EQ(w.minHeight, want.min_height);
  EXPECT_EQ(w.center, want.center);
  EXPECT_EQ(w.resizable, want.resizable);
  EXPECT_EQ(w.visible, want.visible);
  EXPECT_EQ(w.transparent, want.transparent);
  EXPECT_EQ(w.alwaysOnTop, want.always_on_top);
  EXPECT_EQ(w.skipTaskbar, want.skip_taskbar);

  // What every row shares.
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.create);
  EXPECT_TRUE(w.dragDropEnabled);
  EXPECT_TRUE(w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.focus && w.focusable && w.shadow);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.alwaysOnBottom || w.useHttpsScheme);
  EXPECT_FALSE(w.x || w.y || w.maxWidth || w.maxHeight || w.userAgent || w.devtools);
}

// The end of Range is not included, so the indexes are 0 to 6 for the seven rows, and a new row is
// picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Rows, WindowRow, testing::Range<std::size_t>(0, std::size(kRows)));

// ---- plugin settings

TEST(PluginSettings, OnlyTheUpdaterWithItsFeedAndKey) {
  const auto plugins = build_plugin_settings();
  // Together with the next check this shows that no other plugin has settings.
  ASSERT_EQ(plugins.size(), 1u);
  ASSERT_EQ(plugins.count("updater"), 1u);
  EXPECT_EQ(plugins.count("store"), 0u);
  // Comparing the dumped text fixes the order of the keys and the absence of further ones, not
  // just the values.
  const std::string expected = std::string(R"({"active":true,"endpoints":[")") +
                               std::string(deployment::kBackendApiUrl) +
                               R"(/storage/buckets/hollin/files/desktop-latest.json/view"],"pubkey":")" +
                               std::string(deployment::kUpdaterPublicKey) + R"("})";
  EXPECT_EQ(plugins.at("updater").dump(), expected);
  // A base address ending in a slash would give "//storage" in the joined endpoint.
  EXPECT_EQ(plugins.at("updater")["endpoints"][0].get<std::string>().find("//storage"), std::string::npos);
}

// ---- default window icon

TEST(DefaultWindowIcon, Is32By32RgbaWithTransparentCorners) {
  // 32 * 32 pixels of 4 bytes each are 4096 bytes.
  EXPECT_EQ(kDefaultWindowIconRgba.size(), 4096u);
  // Pixels lie row by row with alpha as the fourth byte: for (31, 31) the index is (31 * 32 + 31)
  // * 4 + 3 = 4095, the last byte.
  auto alpha = [](int x, int y) { return kDefaultWindowIconRgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 0), 0);
  EXPECT_EQ(alpha(0, 31), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  // Inside the tile: the brand red at the edge, the white case in the middle.
  const auto* edge = &kDefaultWindowIconRgba[(16 * 32 + 1) * 4];
  // The bytes are widened to int so that a failure prints numbers and not characters. The extra
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array<int, 4>{edge[0], edge[1], edge[2], edge[3]}), (std::array<int, 4>{0xff, 0x32, 0x17, 255}));
  // This is the pixel at x 16, y 13, starting at byte (13 * 32 + 16) * 4 = 1728.
  const auto* body = &kDefaultWindowIconRgba[(13 * 32 + 16) * 4];
  EXPECT_EQ((std::array<int, 4>{body[0], body[1], body[2], body[3]}), (std::array<int, 4>{255, 255, 255, 255}));
}

// ---- the whole record

TEST(AppContext, BuildsTheRecordFromConstants) {
  const EmbeddedAssets assets = EmbeddedAssets::from_generated();
  // Remembered before the context is built, to compare with the address the context's assets give
  // further down.
  const AssetEntry* first_entry = assets.entries().data();
  const AppContext ctx = build_app_context(assets);

  EXPECT_EQ(ctx.config.product.product_name, "Pelmora Marlune");
  EXPECT_EQ(ctx.config.product.version, "0.5.0");
  EXPECT_EQ(ctx.config.product.identifier, "app.pelmora.marlune");
  EXPECT_EQ(ctx.config.windows.size(), 7u);
  EXPECT_TRUE(ctx.config.page_global_api);
  EXPECT_FALSE(ctx.config.content_security_policy.has_value());
  EXPECT_EQ(ctx.config.build.dev_url, "http://localhost:1420/");
  EXPECT_EQ(ctx.config.build.dev_server.port, 1420);
  EXPECT_EQ(ctx.config.build.frontend_dist, "../dist");
  EXPECT_EQ(ctx.config.bundle.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_EQ(ctx.config.bundle.licence_file, "EULA.txt");
  EXPECT_EQ(ctx.config.plugins, build_plugin_settings());

  EXPECT_EQ(ctx.package_info.name, "Pelmora Marlune");
  EXPECT_EQ(ctx.package_info.version.to_string(), "0.5.0");
  EXPECT_EQ(ctx.package_info.authors, "Pelmora");
  EXPECT_EQ(ctx.package_info.description, "Pelmora Marlune desktop app");
  EXPECT_EQ(ctx.package_info.package_name, "marlune-desktop");

  // The application icon stays unset while the default window icon below is filled in.
  EXPECT_FALSE(ctx.app_icon.has_value());
  // The icon and the scripts are referenced where they lie, not copied.
  EXPECT_EQ(ctx.default_window_icon.rgba.data(), kDefaultWindowIconRgba.data());
  EXPECT_EQ(ctx.default_window_icon.rgba.size(), 4096u);
  EXPECT_EQ(ctx.default_window_icon.width, 32);
  EXPECT_EQ(ctx.default_window_icon.height, 32);
  EXPECT_EQ(ctx.page_api_scripts.data(), page_api_scripts().data());
  EXPECT_EQ(ctx.page_api_scripts.size(), 8u);
  // The same address as before shows that the context refers to the same asset entries and did not
  // duplicate them.
  EXPECT_EQ(ctx.assets.entries().data(), first_entry);
  EXPECT_TRUE(ctx.assets.serve("/").has_value());
}

TEST(AppContext, PackageVersionComparesAs050) {
  // The version is copied out, because the context it comes from is a temporary that ends with
  // this statement.
  const SemVer v = build_app_context(EmbeddedAssets::from_generated()).package_info.version;
  // The fields are given as major, minor, patch, pre-release and build; the last two must be empty
  // for the versions to be equal.
  EXPECT_EQ(v, (SemVer{0, 5, 0, "", ""}));
  EXPECT_LT(v, SemVer::parse("0.5.1"));
  EXPECT_LT(v, SemVer::parse("1.0.0"));
  EXPECT_GT(v, SemVer::parse("0.4.9"));
}

}  // namespace
}  // namespace marlune
