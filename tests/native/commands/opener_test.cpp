/*
 * Checks how a link or path is judged before it is opened. is_openable_address gives a plain yes
 * or no for an address, while open_target_of takes any text and answers a variant: an OpenTarget
 * with its kind, or the refusal text. The path tests work on real files, symlinks and permissions
 * in a TempFolder, and expect a refusal to come back as text, not as an exception.
 */
#include "commands/opener.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace marlune {
namespace {

using testing::TempFolder;

struct AddressCase {
  const char* target;
  bool openable;
};

class OpenableAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(OpenableAddress, FollowsTheSchemeThenWordThenOneMoreRule) {
  EXPECT_EQ(is_openable_address(GetParam().target), GetParam().openable) << GetParam().target;
}

INSTANTIATE_TEST_SUITE_P(Table, OpenableAddress,
                         ::testing::Values(AddressCase{"https://example.org/read?x=1", true},
                                           AddressCase{"http://ab", true},
                                           AddressCase{"http://a/", true},
                                           AddressCase{"mailto:someone@example.org", true},
                                           AddressCase{"tel:0123", true},
                                           AddressCase{"http://a", false},    // nothing after the word
                                           AddressCase{"https:///x", false},  // no word character
                                           AddressCase{"tel:+49", false},
                                           AddressCase{"https://a\nb", false},
                                           AddressCase{"https://a\rb", false},
                                           AddressCase{"ftp://host/x", false},
                                           AddressCase{"HTTPS://example.org", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{" https://example.org", false}));

TEST(OpenTarget, AVeryLongAddressIsAnswered) {
  // The length a crafted document's link can have; a recursive matcher overflows on it.
  const std::string address = "https://example.org/" + std::string(60'000, 'a');
  // The address is 20 + 60,000 = 60,020 characters long and must come back unshortened in text.
  auto target = open_target_of(address);
  // This must be an ASSERT: std::get throws when the variant holds the refusal text instead.
  ASSERT_TRUE(std::holds_alternative<OpenTarget>(target));
  EXPECT_EQ(std::get<OpenTarget>(target).kind, OpenTarget::Kind::Address);
  EXPECT_EQ(std::get<OpenTarget>(target).text, address);
}

TEST(OpenTarget, AnExistingAbsolutePathOpensAndOthersAreRefused) {
  TempFolder dir;
  testing::write_bytes(dir / "notes.txt", "x");
  auto target = open_target_of(dir / "notes.txt");
  ASSERT_TRUE(std::holds_alternative<OpenTarget>(target));
  EXPECT_EQ(std::get<OpenTarget>(target).kind, OpenTarget::Kind::LocalPath);
  // The three refusals are an absolute path with no file, a relative name, and empty text. The
  // relative one is refused although a file of that name exists in dir.
  for (const std::string& refused : {dir / "missing.txt", std::string("notes.txt"), std::string("")})
    EXPECT_EQ(std::get<std::string>(open_target_of(refused)), "Not allowed to open path " + refused);
}

TEST(OpenTarget, APathThatCannotBeLookedAtIsRefusedNotThrown) {
  TempFolder dir;
  std::filesystem::create_symlink(dir / "b", dir / "a");
  std::filesystem::create_symlink(dir / "a", dir / "b");
  // a points to b and b back to a, so resolving anything below a never reaches a folder.
  const std::string loop = dir / "a/inside";                           // ELOOP
  const std::string too_long = dir / (std::string(300, 'n') + "/x");  // ENAMETOOLONG
  for (const std::string& path : {loop, too_long}) {
    // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its own,
    // where a new variable would be lost.
    std::variant<OpenTarget, std::string> target;
    ASSERT_NO_THROW(target = open_target_of(path));
    EXPECT_EQ(std::get<std::string>(target), "Not allowed to open path " + path);
  }
  // EACCES: a folder the user may not enter (root may enter every folder).
  std::filesystem::create_directories(dir / "closed/inner");
  ::chmod((dir / "closed").c_str(), 0);
  const std::string closed = dir / "closed/inner";
  // The lambda runs in a forked child, and just its returned text travels back through the pipe.
  // Each outcome is therefore turned into a string and compared here in the parent.
  EXPECT_EQ(testing::run_unprivileged([&] {
              try {
                auto target = open_target_of(closed);
                return std::get_if<std::string>(&target) ? *std::get_if<std::string>(&target) : std::string("opened");
              } catch (...) {
                // An exception leaving the lambda would unwind the child into its copy of the test
                // runner instead of reaching the pipe.
                return std::string("threw");
              }
            }),
            "Not allowed to open path " + closed);
}

}  // namespace
}  // namespace marlune
