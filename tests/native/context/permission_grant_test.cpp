/*
 * Checks which command keys a PermissionGrant admits for a window and a call origin. A
 * default-constructed grant already holds the program's table, and check() returns an empty result
 * when it refuses a call. One list of keys must pass from local pages and fail from a remote one,
 * and a second list must fail even from a local page. The remaining tests look at the table
 * itself, at denied entries and at the patterns that window labels are matched with.
 */
#include "context/permission_grant.h"

#include <gtest/gtest.h>

namespace marlune {
namespace {

// The flag marks a call from one of our own pages; a remote call also carries the address of its
// page.
const CallOrigin kLocal{true, {}};
const CallOrigin kRemote{false, "https://elsewhere.example/page"};

class AdmittedKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(AdmittedKeys, FromOurPagesInEveryWindow) {
  PermissionGrant grant;
  // Each of the 22 keys is tried in all 7 windows, 154 checks in total, so a key held back in a
  // single window shows up by name.
  for (const char* window : {"splash", "main", "wyr-lettra", "wyr-ravelle", "wyr-tallix", "wyr-jotta", "wyr-hollin"})
    EXPECT_FALSE(grant.check(GetParam(), window, window, kLocal).empty()) << GetParam() << " in " << window;
}

// The keys are the ones admitted above and "main" is an admitted window, so the origin alone
// causes the refusal.
TEST_P(AdmittedKeys, NeverFromARemotePage) {
  PermissionGrant grant;
  EXPECT_TRUE(grant.check(GetParam(), "main", "main", kRemote).empty());
}

// What the pages call, and keys that pass the check though nothing answers them.
INSTANTIATE_TEST_SUITE_P(
    PagesUse, AdmittedKeys,
    ::testing::Values("plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message", "plugin:event|listen",
                      "plugin:event|unlisten", "plugin:shell|open", "plugin:store|load", "plugin:store|get",
                      "plugin:store|set", "plugin:store|delete", "plugin:window|minimize",
                      "plugin:window|toggle_maximize", "plugin:window|close", "plugin:window|is_maximized",
                      "plugin:window|is_fullscreen", "plugin:window|set_fullscreen", "plugin:window|start_dragging",
                      "plugin:window|start_resize_dragging", "plugin:window|internal_toggle_maximize",
                      "plugin:fs|read_text_file", "plugin:fs|scope-app-index", "plugin:updater|check"));

class RefusedKeys : public ::testing::TestWithParam<const char*> {};

// Window and origin are ones that AdmittedKeys shows to pass, so a refusal here is due to the key.
// The message repeats the key unchanged, blanks included.
TEST_P(RefusedKeys, AreNotAdmitted) {
  PermissionGrant grant;
  EXPECT_TRUE(grant.check(GetParam(), "main", "main", kLocal).empty()) << GetParam();
  EXPECT_EQ(not_allowed_by_grant(GetParam()), std::string("Command ") + GetParam() + " not allowed by ACL");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedKeys,
    ::testing::Values("plugin:window|hide", "plugin:window|destroy", "plugin:window|set_icon",
                      "plugin:window|unminimize", "plugin:window|create", "plugin:webview|create_webview_window",
                      "plugin:fs|write_text_file", "plugin:fs|remove", "plugin:shell|execute", "plugin:shell|spawn",
                      "plugin:os|hostname", "plugin:app|default_window_icon", "plugin:dialog|confirm",
                      // Compared byte for byte: case, blanks and separators matter.
                      "plugin:window|Minimize", "plugin:window|minimize ", " plugin:window|minimize",
                      "plugin:window:minimize", "plugin:Window|minimize", "window|minimize", "write_text_file",
                      "plugin:window|"));

TEST(PermissionGrant, HoldsTheProgramsKeysAndScope) {
  PermissionGrant grant;
  // Counts distinct keys, not entries: plugin:window|is_maximized has two entries and counts once.
  // Adding or removing a key changes this number.
  EXPECT_EQ(grant.allowed.size(), 142u);
  EXPECT_TRUE(grant.denied.empty());
  EXPECT_TRUE(grant.command_scopes.empty());
  ASSERT_EQ(grant.global_scopes.size(), 1u);
  // at() throws when there is no "fs" scope, which also fails the test; the scope must exist and
  // allow no paths.
  EXPECT_TRUE(grant.global_scopes.at("fs").allow.empty());
  EXPECT_FALSE(grant.own_commands_checked);
  // Keys are ordered by their bytes.
  EXPECT_EQ(grant.allowed.begin()->first, "plugin:app|bundle_type");
  EXPECT_EQ(grant.allowed.rbegin()->first, "plugin:window|unmaximize");
}

TEST(PermissionGrant, TwoIdenticalEntriesStillAdmitOnce) {
  PermissionGrant grant;
  EXPECT_EQ(grant.allowed.at("plugin:window|is_maximized").size(), 2u);
  EXPECT_FALSE(grant.check("plugin:window|is_maximized", "main", "main", kLocal).empty());
}

// The pattern "wyr-*" fits wyr-tallix, so the denied entry overrules the allowed one there, while
// "main" does not fit and stays admitted. The grant is local, so the added entry does not reach
// other tests.
TEST(PermissionGrant, DeniedEntriesWinOverAllowedOnes) {
  PermissionGrant grant;
  GrantEntry entry;
  entry.windows.emplace_back("wyr-*");
  grant.denied["plugin:window|minimize"].push_back(entry);
  EXPECT_TRUE(grant.check("plugin:window|minimize", "wyr-tallix", "wyr-tallix", kLocal).empty());
  EXPECT_FALSE(grant.check("plugin:window|minimize", "main", "main", kLocal).empty());
}

// A star stands for any run of characters, even an empty one, and a question mark for one
// character. The pattern must cover the whole label, so "mai" does not match "main". In "*-*x" the
// first star takes "wyr" and the second "talli".
TEST(GlobPattern, MatchesWholeLabels) {
  EXPECT_TRUE(GlobPattern("*").matches(""));
  EXPECT_TRUE(GlobPattern("wyr-*").matches("wyr-tallix"));
  EXPECT_FALSE(GlobPattern("wyr-*").matches("main"));
  EXPECT_TRUE(GlobPattern("m?in").matches("main"));
  EXPECT_FALSE(GlobPattern("mai").matches("main"));
  EXPECT_TRUE(GlobPattern("*-*x").matches("wyr-tallix"));
}

}  // namespace
}  // namespace marlune
