#include "platform/dialog_process.h"
#include "platform/run.h"

#include <string_view>

int main(int argc, char** argv) {
  // The file dialog's helper process (see dialog_process.h), started by the program itself.
  if (argc == 2 && std::string_view(argv[1]) == "--file-dialog")
    return marlune::platform::run_dialog_helper(argc, argv);
  return marlune::platform::run(argc, argv);
}
