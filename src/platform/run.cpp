#include "platform/run.h"

#include "context/app_context.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace marlune::platform {

int run(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running Marlune desktop app: cannot open display\n");
    return 101;
  }
  return 0;
}

}  // namespace marlune::platform
