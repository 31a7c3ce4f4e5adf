/*
 * Checks the first launch, from reading the command line to the windows left at the end. The scan
 * yields an optional slug, and setup preloads the matching window at once, then leaves the rest to
 * a spawned task that the fake app runs on request. Without a slug that task does what ready does;
 * with one it opens the app window and afterwards closes splash and main. Tests therefore call
 * setup before run_spawned and read the operation log in between or at the end.
 */
#include "shell/startup.h"

#include "fake_app.h"

#include <gtest/gtest.h>

namespace marlune::shell {
namespace {

using testing::FakeApp;
using std::chrono::milliseconds;

struct ScanCase {
  std::vector<std::string> args;
  // Empty when the arguments select no app, which is also the result for a malformed or unknown
  // slug.
  std::optional<std::string> slug;
};

class AppScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(AppScan, FindsTheStartupSlug) { EXPECT_EQ(find_app_slug(GetParam().args), GetParam().slug); }

// The first entry that begins exactly with --app= decides, even when its value is bad, so --app=
// before --app=tallix gives nothing. Entries such as --app or -app=jotta are passed over and the
// scan goes on. Values are not trimmed or case-folded, and the entry at index 0 is scanned too.
// These cases have no names, so googletest numbers them by position and an insertion renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppScan,
    ::testing::Values(ScanCase{{"marlune"}, std::nullopt},                                   //
                      ScanCase{{"marlune", "--app=lettra"}, "lettra"},                       //
                      ScanCase{{"marlune", "--app=hollin"}, "hollin"},                       //
                      ScanCase{{"marlune", "--app="}, std::nullopt},                         //
                      ScanCase{{"marlune", "--app=Lettra"}, std::nullopt},                   //
                      ScanCase{{"marlune", "--app=lettra "}, std::nullopt},                  //
                      ScanCase{{"marlune", "--app= lettra"}, std::nullopt},                  //
                      ScanCase{{"marlune", "--app=word"}, std::nullopt},                     //
                      ScanCase{{"marlune", "--app=", "--app=tallix"}, std::nullopt},         //
                      ScanCase{{"marlune", "--app=tallix", "--app=jotta"}, "tallix"},        //
                      ScanCase{{"marlune", "--app", "--app=jotta"}, "jotta"},                //
                      ScanCase{{"marlune", "-app=jotta", "--app=ravelle"}, "ravelle"},       //
                      ScanCase{{"marlune", "--APP=jotta"}, std::nullopt},                    //
                      ScanCase{{"--app=jotta"}, "jotta"},                                    //
                      ScanCase{{"marlune", "--app=lettra|x"}, std::nullopt},                 //
                      ScanCase{{"marlune", "x--app=lettra"}, std::nullopt},                  //
                      ScanCase{{"marlune", "--app=\xff\xfe", "--app=lettra"}, std::nullopt}));

// There is no wyr-jotta here; the test for a missing app window sets up its own smaller map.
FakeApp startup_windows() {
  FakeApp app;
  app.windows = {{"splash", true}, {"main", false}, {"wyr-lettra", false}, {"wyr-tallix", false}};
  return app;
}

TEST(Ready, ClosesSplashThenShowsAndFocusesMain) {
  FakeApp app = startup_windows();
  EXPECT_TRUE(ready(app).is_ok());
  EXPECT_EQ(app.ops, (std::vector<std::string>{"close splash", "show main", "focus main"}));
}

TEST(Ready, DoesNothingWhenSplashAndMainAreGone) {
  FakeApp app;
  app.windows = {{"wyr-lettra", true}};
  auto result = ready(app);
  EXPECT_TRUE(result.is_ok());
  // Absent windows are no error: the call succeeds with a null value and leaves wyr-lettra alone.
  EXPECT_TRUE(result.value().is_null());
  EXPECT_TRUE(app.ops.empty());
}

TEST(OpenAppWindow, ShowsUnminimisesAndFocusesInThatOrder) {
  FakeApp app = startup_windows();
  EXPECT_TRUE(open_app_window(app, "tallix").is_ok());
  std::vector<std::string> window_ops;
  for (auto& op : app.ops)
    if (!op.starts_with("icon")) window_ops.push_back(op);
  EXPECT_EQ(window_ops, (std::vector<std::string>{"show wyr-tallix", "unminimise wyr-tallix", "focus wyr-tallix"}));
}

TEST(OpenAppWindow, NamesTheMissingLabel) {
  FakeApp app = startup_windows();
  // The label is wyr- plus the slug as given, so Lettra looks for wyr-Lettra and misses the
  // existing wyr-lettra.
  for (std::string slug : {"Lettra", "", "word"}) {
    auto result = open_app_window(app, slug);
    ASSERT_FALSE(result.is_ok());
    EXPECT_EQ(result.error(), "Sub-app window 'wyr-" + slug + "' not found in config");
  }
  // The log is compared unfiltered, so a failed lookup may not leave even an icon entry.
  EXPECT_TRUE(app.ops.empty());
}

TEST(StartupTask, WithoutSlugRunsReadyAfterThreeAndAHalfSeconds) {
  FakeApp app = startup_windows();
  setup(app, {"marlune"});
  EXPECT_EQ(app.ops, (std::vector<std::string>{"preload main"}));
  // Drops the preload entry so that the next comparison sees only what the spawned task did.
  app.ops.clear();
  auto delays = app.run_spawned();
  EXPECT_EQ(delays, (std::vector<milliseconds>{milliseconds(0), milliseconds(3500)}));
  EXPECT_EQ(app.ops, (std::vector<std::string>{"close splash", "show main", "focus main"}));
}

TEST(StartupTask, WithSlugOpensTheAppThenClosesSplashAndMainAfter800ms) {
  FakeApp app = startup_windows();
  setup(app, {"marlune", "--app=lettra"});
  EXPECT_EQ(app.ops, (std::vector<std::string>{"preload wyr-lettra"}));
  auto delays = app.run_spawned();
  EXPECT_EQ(delays, (std::vector<milliseconds>{milliseconds(0), milliseconds(800)}));
  // Guards the iterator arithmetic below, since end() - 5 on a shorter log would be undefined
  // behaviour.
  ASSERT_GE(app.ops.size(), 5u);
  // The log still starts with the preload and may hold icon entries, so only the last five are
  // compared. These must be adjacent: an icon entry between show and close would fail the test.
  EXPECT_EQ(std::vector<std::string>(app.ops.end() - 5, app.ops.end()),
            (std::vector<std::string>{"show wyr-lettra", "unminimise wyr-lettra", "focus wyr-lettra", "close splash",
                                      "close main"}));
}

TEST(StartupTask, ClosesSplashAndMainEvenWhenTheAppWindowIsMissing) {
  FakeApp app;
  app.windows = {{"splash", true}, {"main", false}};
  setup(app, {"marlune", "--app=jotta"});
  app.ops.clear();
  app.run_spawned();
  // The failed open must not end the task early, or the splash would stay on screen with no app
  // window to replace it.
  EXPECT_EQ(app.ops, (std::vector<std::string>{"close splash", "close main"}));
}

}  // namespace
}  // namespace marlune::shell
