#include "platform/run.h"

int main(int argc, char** argv) { return marlune::platform::run(argc, argv); }
