/*
 * Checks the lookup of window icons by app slug. A known slug yields a 256 by 256 RGBA image with
 * transparent corners and the app's accent on its tile, and the other strings tried yield no
 * value. One parameterised body runs for the five slugs, and a plain test covers the refusals.
 */
#include "context/app_window_icons.h"

#include <gtest/gtest.h>

#include <array>

namespace marlune {
namespace {

struct AppIconCase {
  const char* slug;
  std::array<int, 3> accent;  // the tile's colour
};

std::ostream& operator<<(std::ostream& os, const AppIconCase& c) { return os << c.slug; }

// Pixels lie row by row with four bytes each, so (128, 2) in an image 256 wide starts at byte (2 *
// 256 + 128) * 4 = 2560. The coordinates are not checked against the image.
std::array<int, 4> pixel(const RgbaImage& image, int x, int y) {
  const auto* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

class AppWindowIcon : public testing::TestWithParam<AppIconCase> {};

TEST_P(AppWindowIcon, IsTheAppsMarkOnATransparentSquare) {
  const auto icon = app_window_icon_rgba(GetParam().slug);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->height, 256);
  // Asserted, not just expected, because pixel() indexes the buffer unchecked: the last corner
  // reads up to byte 262143.
  ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}}) EXPECT_EQ(pixel(*icon, x, y)[3], 0);
  const auto [r, g, b] = GetParam().accent;
  EXPECT_EQ(pixel(*icon, 128, 2), (std::array<int, 4>{r, g, b, 255})) << "tile edge in the app's accent";
  // Unpacked once: every call shows the same pixels.
  EXPECT_EQ(app_window_icon_rgba(GetParam().slug)->rgba.data(), icon->rgba.data());
}

INSTANTIATE_TEST_SUITE_P(Apps, AppWindowIcon,
                         testing::Values(AppIconCase{"lettra", {0xff, 0x32, 0x17}},
                                         AppIconCase{"ravelle", {0x16, 0x16, 0x1a}},
                                         AppIconCase{"tallix", {0x0e, 0x11, 0x16}},
                                         AppIconCase{"jotta", {0xd2, 0xa1, 0x06}},
                                         AppIconCase{"hollin", {0x00, 0x71, 0xe3}}));

TEST(AppWindowIcon, NothingForAnythingButAnAppSlug) {
  for (const char* slug : {"note", "home", "", "Lettra", "wyr-lettra", "main"}) {
    EXPECT_FALSE(app_window_icon_rgba(slug).has_value()) << slug;
  }
}

}  // namespace
}  // namespace marlune
