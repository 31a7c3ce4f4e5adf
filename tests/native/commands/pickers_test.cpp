/*
 * Checks the steps that turn an image file into a data URL: the MIME type from the path, the
 * Base64 text of the bytes, and image_data_url, which joins both or answers the read error. The
 * first two are checked by tables; the last runs on real files and uses base64_encode for its
 * expected text, so it relies on the Base64 table.
 */
#include "commands/pickers.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace marlune {
namespace {

struct MimeCase {
  const char* path;
  const char* mime;
};

// GoogleTest finds this overload by argument lookup and prints the path, not the bytes of the
// struct, when a row fails.
void PrintTo(const MimeCase& c, std::ostream* out) { *out << c.path; }

class ImageMimeType : public ::testing::TestWithParam<MimeCase> {};

TEST_P(ImageMimeType, ComesFromTheTextAfterTheLastDot) { EXPECT_EQ(image_mime_type(GetParam().path), GetParam().mime); }

// Letter case does not matter, and an unknown or absent ending falls back to the general type. In
// "/p.png/picture" the text after the last dot is "png/picture", so a dot in a folder name does
// not make a PNG.
INSTANTIATE_TEST_SUITE_P(Table, ImageMimeType,
                         ::testing::Values(MimeCase{"/p/dot.png", "image/png"}, MimeCase{"/p/photo.JPG", "image/jpeg"},
                                           MimeCase{"/p/a.jpeg", "image/jpeg"}, MimeCase{"/p/a.webp", "image/webp"},
                                           MimeCase{"/p/a.Gif", "image/gif"}, MimeCase{"/p/a.svg", "image/svg+xml"},
                                           MimeCase{"/p/a.bmp", "application/octet-stream"},
                                           MimeCase{"/p/a.png.txt", "application/octet-stream"},
                                           MimeCase{"/p/noext", "application/octet-stream"},
                                           MimeCase{"/p.png/picture", "application/octet-stream"},
                                           MimeCase{"/p/trailing.", "application/octet-stream"}));

struct Base64Case {
  // A std::string rather than a C string, because the input may contain zero bytes.
  std::string bytes;
  const char* text;
};

void PrintTo(const Base64Case& c, std::ostream* out) { *out << c.text; }

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesWithPadding) { EXPECT_EQ(base64_encode(GetParam().bytes), GetParam().text); }

// Bytes FB FF 00 split into the six-bit groups 62, 63, 60 and 0, giving "+/8A" and so covering
// both non-alphanumeric signs. The explicit lengths keep the zero bytes, at which a plain literal
// would end.
INSTANTIATE_TEST_SUITE_P(Table, Base64,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                           Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                                           Base64Case{std::string("\xfb\xff\x00", 3), "+/8A"},
                                           Base64Case{std::string("\x00", 1), "AA=="}));

TEST(ImageDataUrl, AnswersTheWholeFile) {
  testing::TempFolder folder;
  std::string bytes;
  // Steps of 7 run through all 256 byte values before repeating. Since 70000 is 3 * 23333 + 1,
  // padding belongs at the very end and nowhere between chunks.
  for (int i = 0; i < 70000; ++i) bytes += char(i * 7);  // past one read's buffer
  testing::write_bytes(folder / "big.png", bytes);
  auto result = image_data_url(folder / "big.png");
  ASSERT_TRUE(result.is_ok()) << result.error();
  EXPECT_EQ(result.value(), "data:image/png;base64," + base64_encode(bytes));
}

TEST(ImageDataUrl, EmptyPngHasNothingAfterTheComma) {
  testing::TempFolder folder;
  testing::write_bytes(folder / "empty.png", "");
  EXPECT_EQ(image_data_url(folder / "empty.png").value(), "data:image/png;base64,");
}

TEST(ImageDataUrl, UnreadableFileAnswersTheReadError) {
  testing::TempFolder folder;
  EXPECT_EQ(image_data_url(folder / "gone.png").error(), "No such file or directory (os error 2)");
  // A folder with an image ending exists, so the error has to be EISDIR and not ENOENT as above.
  std::filesystem::create_directory(folder / "folder.png");
  EXPECT_EQ(image_data_url(folder / "folder.png").error(), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace marlune
