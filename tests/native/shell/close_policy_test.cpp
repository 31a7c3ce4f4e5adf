/*
 * Runs handle_close_request against a fake app and checks three results: whether the close was
 * cancelled, whether the window was hidden instead, and whether the program ended. A second group
 * calls the visibility walk directly and pins the order of hiding and exiting.
 */
#include "shell/close_policy.h"

#include "fake_app.h"

#include <gtest/gtest.h>

namespace marlune::shell {
namespace {

using testing::FakeApp;

struct CloseCase {
  const char* name;
  std::map<std::string, bool> windows;  // before the close
  std::string closing;
  bool cancelled;
  bool exits;
};

class ClosePolicy : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosePolicy, HidesOrLetsGoAndEndsWhenNothingIsLeft) {
  const CloseCase& c = GetParam();
  FakeApp app;
  app.windows = c.windows;
  EXPECT_EQ(handle_close_request(app, c.closing), c.cancelled);
  EXPECT_EQ(app.exit_code == 0, c.exits);
  // Together with the line above, this tells an exit with code 0 from no exit at all; a different
  // code would fail one of them.
  EXPECT_EQ(app.exit_code.has_value(), c.exits);
  if (c.cancelled) {
    EXPECT_FALSE(app.windows[c.closing]);
  }
}

// A "wyr-" window is hidden and its close cancelled; others are let go. The splash does not keep
// the program alive, so closing main beside it exits, yet closing the splash itself does not exit.
// "wyr" lacks the dash and is treated as an ordinary window.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosePolicy,
    ::testing::Values(
        CloseCase{"AppWindowWithMainVisible", {{"main", true}, {"wyr-lettra", true}}, "wyr-lettra", true, false},
        CloseCase{"LastAppWindowAfterAppStart", {{"wyr-tallix", true}, {"wyr-jotta", false}}, "wyr-tallix", true, true},
        CloseCase{"OneOfTwoAppWindows", {{"wyr-tallix", true}, {"wyr-jotta", true}}, "wyr-jotta", true, false},
        CloseCase{"MainWithAnAppWindowVisible", {{"main", true}, {"wyr-hollin", true}}, "main", false, false},
        CloseCase{"MainAlone", {{"main", true}, {"wyr-hollin", false}}, "main", false, true},
        CloseCase{"MainWhileSplashStillShows", {{"splash", true}, {"main", true}}, "main", false, true},
        CloseCase{"SplashNeverEnds", {{"splash", true}, {"main", false}}, "splash", false, false},
        CloseCase{"SplashAlone", {{"splash", true}}, "splash", false, false},
        CloseCase{"AppWindowWithOnlySplashLeft", {{"splash", true}, {"wyr-lettra", true}}, "wyr-lettra", true, true},
        CloseCase{"ShortLabelIsNotAnAppWindow", {{"wyr", true}, {"main", false}}, "wyr", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClosePolicy, MinimisedWindowsCountAsVisible) {
  // The framework reports a minimised window as visible; the walk keeps the program.
  EXPECT_FALSE(nothing_left_visible({{"main", true}, {"wyr-lettra", false}}, ""));
  // Main is still marked visible, but as the closing window it is left out of the walk.
  EXPECT_TRUE(nothing_left_visible({{"splash", true}, {"main", true}}, "main"));
}

TEST(ClosePolicy, HidesBeforeTheWalk) {
  FakeApp app;
  app.windows = {{"wyr-lettra", true}};
  handle_close_request(app, "wyr-lettra");
  EXPECT_EQ(app.ops, (std::vector<std::string>{"hide wyr-lettra", "exit 0"}));
}

}  // namespace
}  // namespace marlune::shell
