#pragma once

namespace marlune::platform {

// The program's entry: builds the application and runs the window event loop.
int run(int argc, char** argv);

}  // namespace marlune::platform
