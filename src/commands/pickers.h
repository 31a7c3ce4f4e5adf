// The display-free half of the three picker commands: the file types their dialogs
// offer, and the picture answered as a data URL.
#pragma once

#include "commands/command.h"

#include <string>
#include <string_view>
#include <vector>

namespace marlune {

// One file type of a dialog: its name and its extensions without the dot ("*": any).
struct FileType {
  std::string name;
  std::vector<std::string> extensions;
};

// The types offered by pick_open_files and pick_image_data_url, in dialog order.
const std::vector<FileType>& open_files_types();
const std::vector<FileType>& image_types();

// By the text after the path's last ".", lower-cased; the content is not looked at.
std::string image_mime_type(std::string_view path);

// Standard base64 with "+" and "/", padded, no line breaks.
std::string base64_encode(std::string_view bytes);

// Reads the whole file and answers "data:<mime>;base64,<bytes>", or the read error.
CommandResult image_data_url(const std::string& path);

}  // namespace marlune
