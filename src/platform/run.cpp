#include "platform/run.h"

#include "platform/app.h"
#include "platform/main_queue.h"
#include "shell/entry.h"
#include "shell/startup.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace marlune::platform {

namespace {

class GtkFramework final : public shell::Framework {
 public:
  GtkFramework(int argc, char** argv) : argc_(argc), argv_(argv), args_(argv, argv + argc) {}

  void register_service(shell::Service service) override { services_.push_back(service); }
  void register_handlers() override {}

  shell::BuildOutcome build(AppContext context) override {
    if (!gtk_init_check(&argc_, &argv_)) {
      const char* display = std::getenv("DISPLAY");
      return {shell::BuildStatus::Failed,
              std::string("cannot open display") + (display && *display ? std::string(" ") + display : "")};
    }
    init_main_queue();
    AppOptions options;
#ifdef MARLUNE_TESTING
    for (const auto& arg : args_)
      if (arg == "--automation") options.automation = true;
#endif
    app_ = std::make_unique<App>(std::move(context), options);
    return {};
  }

  shell::LoopOutcome run_event_loop() override {
    // The windows and the setup step belong to the loop's first turn.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
          static_cast<GtkFramework*>(self)->first_ready();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    int code = app_->run_loop();
    shell::LoopOutcome outcome{code, setup_error_};
    app_.reset();
    return outcome;
  }

 private:
  void first_ready() {
    if (auto error = app_->create_windows()) {
      setup_error_ = *error;
      app_->exit(101);
      return;
    }
    shell::setup(*app_, args_);
  }

  int argc_;
  char** argv_;
  std::vector<std::string> args_;
  std::vector<shell::Service> services_;
  std::unique_ptr<App> app_;
  std::optional<std::string> setup_error_;
};

}  // namespace

int run(int argc, char** argv) {
  GtkFramework framework(argc, argv);
  shell::ProgramResult result = shell::run_program(framework, std::cerr);
  if (result.immediate) {
    std::fflush(stderr);
    std::_Exit(result.exit_code);
  }
  return result.exit_code;
}

}  // namespace marlune::platform
