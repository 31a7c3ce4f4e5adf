/*
 * Starts the program on GTK and sees it through to its exit code: run() hands a GtkFramework to
 * the shell's run_program, which reports back an exit code and whether to leave at once. build()
 * must succeed before run_event_loop(), because it creates the App that the loop runs. The windows
 * come later still, in first_ready() on the loop's first turn, and an error there travels through
 * setup_error_ into the loop's outcome.
 */
#include "platform/run.h"

#include "platform/app.h"
#include "core/instance_guard.h"
#include "platform/helper_processes.h"
#include "platform/main_queue.h"
#include "core/store.h"
#include "shell/entry.h"
#include "shell/second_launch.h"
#include "shell/startup.h"

#include <unistd.h>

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
    // The guard comes first, before the display is opened: a second launch hands its
    // command line over and ends without a window or anything else initialised.
    auto guard = InstanceGuard::start(GuardAddress::for_identifier(context.config.product.identifier, settings_folder()),
                                      shell::join_handover(working_dir(), args_),
                                      [this](std::string text, std::function<void()> handled) {
                                        post_to_main([this, text = std::move(text), handled = std::move(handled)] {
                                          // app_ is empty until build() has made it and again once
                                          // the loop has ended. A command line arriving then is
                                          // dropped, but `handled` still runs.
                                          if (app_) {
                                            auto handover = shell::split_handover(text);
                                            shell::on_second_instance(*app_, handover.args, handover.working_dir);
                                          }
                                          handled();
                                        });
                                      });
    if (guard.outcome == InstanceGuard::Outcome::HandedOver || guard.outcome == InstanceGuard::Outcome::HeldElsewhere)
      return {shell::BuildStatus::SecondLaunch, {}};
    guard_ = std::move(guard.guard);
    start_helper_guardian();

    // Unlike gtk_init, this returns on failure, so the error can be reported. It takes GTK's own
    // options out of argc_ and argv_; args_ was copied in the constructor and keeps the full
    // command line.
    if (!gtk_init_check(&argc_, &argv_)) {
      const char* display = std::getenv("DISPLAY");
      // With DISPLAY=:0 the message is "cannot open display :0"; unset or empty, it ends after
      // "display".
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
    // setup_error_ is filled in during the loop, so it is read only after run_loop() returns.
    shell::LoopOutcome outcome{code, setup_error_};
    // The windows go while the guard is still held, the same order as the member declarations
    // give.
    app_.reset();
    guard_.reset();
    return outcome;
  }

 private:
  // If a window can't be made, the shell's setup is skipped and the loop is asked to end with code
  // 101.
  void first_ready() {
    if (auto error = app_->create_windows()) {
      setup_error_ = *error;
      app_->exit(101);
      return;
    }
    shell::setup(*app_, args_);
  }

  static std::string working_dir() {
    std::string dir(4096, '\0');
    // A path that does not fit in 4096 bytes with its terminator makes getcwd fail, which gives an
    // empty string.
    if (!getcwd(dir.data(), dir.size())) return {};
    dir.resize(std::char_traits<char>::length(dir.c_str()));
    return dir;
  }

  int argc_;
  char** argv_;
  std::vector<std::string> args_;
  std::vector<shell::Service> services_;
  std::unique_ptr<InstanceGuard> guard_;  // before app_, so that it outlives the windows
  std::unique_ptr<App> app_;
  std::optional<std::string> setup_error_;
};

}  // namespace

int run(int argc, char** argv) {
  GtkFramework framework(argc, argv);
  shell::ProgramResult result = shell::run_program(framework, std::cerr);
  if (result.immediate) {
    // std::_Exit runs no destructors, not even the framework's, and need not flush streams, so
    // stderr is flushed by hand.
    std::fflush(stderr);
    std::_Exit(result.exit_code);
  }
  return result.exit_code;
}

}  // namespace marlune::platform
