/*
 * Opens app windows by slug on a fake app and checks the icon, the order of window calls and the
 * refusal of unknown slugs. The fake is extended to keep the address of each icon's pixels, so a
 * case can tell exactly which image was set and not merely its size.
 */
#include "shell/open_app_window.h"

#include "context/app_window_icons.h"
#include "fake_app.h"

#include <gtest/gtest.h>

namespace marlune::shell {
namespace {

// Remembers which pixels each window was given.
class IconRecordingApp : public testing::FakeApp {
 public:
  std::map<std::string, const std::uint8_t*> icons;
  void set_icon(std::string_view label, RgbaImage icon) override {
    icons[std::string(label)] = icon.rgba.data();
    // Still passes the icon on, as the base class writes the "icon 256x256" entry the cases look
    // for.
    FakeApp::set_icon(label, icon);
  }
};

class OpenAppWindowIcon : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenAppWindowIcon, SetsTheAppsOwnIconBeforeShowing) {
  const std::string slug = GetParam();
  const std::string label = "wyr-" + slug;
  IconRecordingApp app;
  app.windows = {{"main", true}, {label, false}};
  ASSERT_TRUE(open_app_window(app, slug).is_ok());
  EXPECT_EQ(app.ops, (std::vector<std::string>{"icon 256x256 " + label, "show " + label, "unminimise " + label,
                                               "focus " + label}));
  auto own = app_window_icon_rgba(slug);
  ASSERT_TRUE(own);
  // Compares addresses, not pixels: the window must be given the very data that the icon table
  // hands out for this slug.
  EXPECT_EQ(app.icons[label], own->rgba.data());
  EXPECT_TRUE(app.windows[label]);
  EXPECT_TRUE(app.windows["main"]);
}

INSTANTIATE_TEST_SUITE_P(Apps, OpenAppWindowIcon, ::testing::Values("lettra", "ravelle", "tallix", "jotta", "hollin"));

TEST(OpenAppWindow, AVisibleWindowIsBroughtForwardWithItsIconSetAgain) {
  IconRecordingApp app;
  app.windows = {{"wyr-jotta", true}};
  ASSERT_TRUE(open_app_window(app, "jotta").is_ok());
  ASSERT_TRUE(open_app_window(app, "jotta").is_ok());
  // The icon is set on both calls, though the window was visible from the start.
  EXPECT_EQ(std::count(app.ops.begin(), app.ops.end(), "icon 256x256 wyr-jotta"), 2);
  EXPECT_EQ(app.ops.back(), "focus wyr-jotta");
}

TEST(OpenAppWindow, ALabelOutsideTheTableChangesNothing) {
  IconRecordingApp app;
  app.windows = {{"main", true}, {"wyr-tallix", false}};
  // The slug is matched exactly, without trimming or folding case, and the prefix is added
  // regardless: "wyr-tallix" is looked up as "wyr-wyr-tallix".
  for (std::string slug : {"Tallix", "tallix ", "-tallix", "wyr-tallix"}) {
    auto result = open_app_window(app, slug);
    ASSERT_FALSE(result.is_ok()) << slug;
    EXPECT_EQ(result.error(), "Sub-app window 'wyr-" + slug + "' not found in config");
  }
  EXPECT_TRUE(app.ops.empty());
}

}  // namespace
}  // namespace marlune::shell
