/*
 * Checks how a running instance answers a second launch, mostly through tables of cases. Arguments
 * and two window flags go to the decision function, bar-separated text carrying a working
 * directory and arguments is cut and joined, and the whole reaction runs against a fake app whose
 * logged window operations are compared. Decision and reaction follow the same order of choice, so
 * a change to that order touches both tables.
 */
#include "shell/second_launch.h"

#include "fake_app.h"

#include <gtest/gtest.h>

namespace marlune::shell {
namespace {

using testing::FakeApp;
using Action = SecondLaunchAction;

struct DecisionCase {
  // Becomes part of the test name through the lambda below the table, so it must be unique there
  // and hold only letters, digits and underscores.
  const char* name;
  std::vector<std::string> args;
  bool main_exists;
  bool splash_exists;
  Action action;
  // Filled only for OpenApp; the other actions expect an empty string.
  std::string slug;
};

class SecondLaunchDecide : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(SecondLaunchDecide, PicksTheWindow) {
  const auto& c = GetParam();
  auto decision = decide_second_launch(c.args, c.main_exists, c.splash_exists);
  EXPECT_EQ(decision.action, c.action);
  EXPECT_EQ(decision.slug, c.slug);
}

// A valid app wins even with both flags false, then main beats the splash, and with neither left
// there is nothing to do. The first --app= entry settles the matter: with --app=x before
// --app=jotta, the bad value counts and main comes forward.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondLaunchDecide,
    ::testing::Values(
        DecisionCase{"AppWithMain", {"marlune", "--app=tallix"}, true, false, Action::OpenApp, "tallix"},
        DecisionCase{"AppWithNothingLeft", {"marlune", "--app=hollin"}, false, false, Action::OpenApp, "hollin"},
        DecisionCase{"NoArgumentsWithMain", {"marlune"}, true, true, Action::BringMainForward, ""},
        DecisionCase{"CapitalSlug", {"marlune", "--app=Tallix"}, true, false, Action::BringMainForward, ""},
        DecisionCase{"EmptyValue", {"marlune", "--app="}, true, false, Action::BringMainForward, ""},
        DecisionCase{"NotASlug", {"marlune", "--app=word"}, true, false, Action::BringMainForward, ""},
        DecisionCase{"FirstOptionDecides", {"marlune", "--app=jotta", "--app=hollin"}, true, false, Action::OpenApp,
                     "jotta"},
        DecisionCase{"FirstInvalidOptionDecides", {"marlune", "--app=x", "--app=jotta"}, true, false,
                     Action::BringMainForward, ""},
        DecisionCase{"SplashOnly", {"marlune"}, false, true, Action::FocusSplash, ""},
        DecisionCase{"NothingLeft", {"marlune", "--app=word"}, false, false, Action::Nothing, ""},
        DecisionCase{"NoArgumentsAtAll", {}, false, false, Action::Nothing, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
  const char* name;
  std::string text;
  std::string working_dir;
  std::vector<std::string> args;
};

// The plain tests further down share this name but not this class, so they have no parameter to
// read.
class HandoverText : public ::testing::TestWithParam<SplitCase> {};

TEST_P(HandoverText, CutsAtEveryBar) {
  auto handover = split_handover(GetParam().text);
  EXPECT_EQ(handover.working_dir, GetParam().working_dir);
  EXPECT_EQ(handover.args, GetParam().args);
}

// The piece before the first bar is the directory and each later piece is an argument, empty ones
// included: /w|marlune|| yields marlune and two empty strings. Text without a bar yields no
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandoverText,
    ::testing::Values(
        SplitCase{"DirectoryThenArguments", "/home/u|/usr/bin/marlune|--app=jotta", "/home/u",
                  {"/usr/bin/marlune", "--app=jotta"}},
        SplitCase{"BarInsideAnArgument", "/home/u|marlune|--app=lettra|x", "/home/u", {"marlune", "--app=lettra", "x"}},
        SplitCase{"EmptyArguments", "/w|marlune||", "/w", {"marlune", "", ""}},
        SplitCase{"DirectoryOnly", "/w", "/w", {}},
        SplitCase{"Empty", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The round trip holds because no value here contains a bar; spaces pass through unquoted.
TEST(HandoverText, JoinsWhatSplitReads) {
  const std::vector<std::string> args = {"/opt/m/marlune", "--app=ravelle", "a b"};
  const std::string text = join_handover("/tmp/w d", args);
  EXPECT_EQ(text, "/tmp/w d|/opt/m/marlune|--app=ravelle|a b");
  auto back = split_handover(text);
  EXPECT_EQ(back.working_dir, "/tmp/w d");
  EXPECT_EQ(back.args, args);
}

TEST(HandoverText, ABarInsideAnArgumentOpensTheAppHere) {
  // At start-up "--app=lettra|x" names no app; handed over, it arrives cut and opens Lettra.
  auto handover = split_handover(join_handover("/", {"marlune", "--app=lettra|x"}));
  // The joined text is /|marlune|--app=lettra|x, so the second argument is now a plain
  // --app=lettra.
  EXPECT_EQ(decide_second_launch(handover.args, true, false).slug, "lettra");
}

struct ReactionCase {
  const char* name;
  std::map<std::string, bool> windows;
  std::vector<std::string> args;
  std::vector<std::string> ops;
};

class SecondLaunchReaction : public ::testing::TestWithParam<ReactionCase> {};

TEST_P(SecondLaunchReaction, ActsOnTheWindows) {
  FakeApp app;
  app.windows = GetParam().windows;
  on_second_instance(app, GetParam().args, "/ignored");
  std::vector<std::string> ops;
  // Icon entries are dropped so that the exact comparison covers window operations alone.
  for (auto& op : app.ops)
    if (!op.starts_with("icon")) ops.push_back(op);
  EXPECT_EQ(ops, GetParam().ops);
  EXPECT_FALSE(app.exit_code);
}

// The splash is only focused, whereas main and app windows are shown, unminimised and then
// focused. With main and splash both gone, an empty --app= leaves even the existing wyr-jotta
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondLaunchReaction,
    ::testing::Values(
        ReactionCase{"AppLeavesMainAlone",
                     {{"main", true}, {"wyr-tallix", false}},
                     {"marlune", "--app=tallix"},
                     {"show wyr-tallix", "unminimise wyr-tallix", "focus wyr-tallix"}},
        ReactionCase{"MainForward", {{"main", true}, {"splash", true}}, {"marlune"}, {"show main", "unminimise main", "focus main"}},
        ReactionCase{"SplashFocused", {{"splash", true}, {"wyr-jotta", false}}, {"marlune"}, {"focus splash"}},
        ReactionCase{"NothingAfterAppStart", {{"wyr-jotta", true}, {"wyr-hollin", false}}, {"marlune", "--app="}, {}},
        ReactionCase{"AppAfterAppStart",
                     {{"wyr-jotta", true}, {"wyr-hollin", false}},
                     {"marlune", "--app=hollin"},
                     {"show wyr-hollin", "unminimise wyr-hollin", "focus wyr-hollin"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlune::shell
