// The core of the running application: the command dispatcher with its bodies, the
// worker pool, events to every page, exit and the main loop.
#include "platform/app.h"

#include "platform/app_window.h"
#include "platform/compat.h"
#include "platform/file_dialogs.h"
#include "platform/main_queue.h"
#include "shell/open_app_window.h"
#include "shell/startup.h"


#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace marlune::platform {

namespace {

constexpr int kWorkerThreads = 4;
// How long the work already handed to the workers (a file write queued behind a slow
// one) may still take once the program is ending.
constexpr std::chrono::seconds kExitWorkWait{10};

}  // namespace

App::App(AppContext context, AppOptions options) : context_(std::move(context)), options_(options) {
  pool_ = std::make_unique<WorkerPool>(kWorkerThreads);
  store_ = std::make_unique<StoreService>(settings_folder());

  CommandBodies bodies;
  bodies.ready = [this](const Caller&) { return shell::ready(*this); };
  bodies.open_app_window = [this](const Caller&, const std::string& slug) {
    return shell::open_app_window(*this, slug);
  };
  bodies.set_sync_folders = [this](const Caller&, const std::vector<std::string>& paths) {
    return set_sync_folders([this](std::string_view event, const Json& payload) { emit(event, payload); }, watchers_,
                            paths);
  };
  bodies.claim_open_file = [this](const Caller& c, const std::string& path, const std::string& tab) {
    return shell::claim_open_file(*this, open_files_, c.window_label, tab, path);
  };
  bodies.set_open_files = [this](const Caller& c, const std::vector<std::string>& tabs,
                                 const std::vector<std::string>& paths) {
    return shell::set_open_files(open_files_, c.window_label, tabs, paths);
  };
  bodies.saves_pending = [this](const Caller& c, bool pending) {
    if (Window* window = find(c.window_label)) window->saves_pending = pending;
    return CommandResult::ok();
  };
  account_ = std::make_unique<account::AccountServices>(
      [this](std::string_view event, const Json& payload) { emit(event, payload); });
  account_->add_bodies(bodies);
  // Lets end-to-end tests hold a task command in flight for a known time.
  auto held = [this](TaskRunner runner) -> TaskRunner {
    return [this, runner = std::move(runner)](std::function<void()> task) {
#ifdef MARLUNE_TESTING
      if (const char* delay = std::getenv("MARLUNE_TEST_TASK_DELAY_MS")) {
        spawn([runner, task = std::move(task)]() mutable { runner(std::move(task)); },
              std::chrono::milliseconds(std::atoi(delay)));
        return;
      }
#endif
      runner(std::move(task));
    };
  };
  TaskRunner run_task = held([this](std::function<void()> task) { spawn(std::move(task)); });
  add_picker_bodies(bodies, run_task);
  dispatcher_ = std::make_unique<Dispatcher>(std::move(bodies), std::move(run_task), held(account_->network_runner()));

  init_web_context();
}

App::~App() {
  alive_.reset();
  // Listeners and backend calls end first: they send events and answers into the windows.
  account_.reset();
  if (pool_) pool_->finish(std::chrono::milliseconds(0));
  // A window's destruction reaches window_destroyed, which edits windows_: walk a copy.
  auto windows = std::move(windows_);
  windows_.clear();
  for (auto& window : windows)
    if (window->window) gtk_widget_destroy(GTK_WIDGET(window->window));
  windows.clear();
  web_context_.reset();
}

void App::emit(std::string_view event, const Json& payload) {
  if (!events_.add(event, payload)) return;  // joins the events already on their way
  if (on_main_thread())
    deliver_events();
  else
    post_to_main([this] { deliver_events(); });
}

void App::deliver_events() {
  for (EventFeed::Handout& handout : feed_.next()) {
    Window* window = nullptr;
    for (auto& each : windows_)
      if (each->events_page == handout.page && each->view) window = each.get();
    if (!window) continue;
    auto* data = new std::pair<std::weak_ptr<App*>, EventFeed::Page>(alive_, handout.page);
    compat::run_script_then(window->view, handout.script->c_str(), &App::events_ran, data);
  }
}

// Whatever became of the script (run, or its page gone or reloading), the page is ready
// for the next.
void App::events_ran(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::pair<std::weak_ptr<App*>, EventFeed::Page>> ran(
      static_cast<std::pair<std::weak_ptr<App*>, EventFeed::Page>*>(data));
  compat::finish_script(WEBKIT_WEB_VIEW(view), result);
  const auto alive = ran->first.lock();
  if (!alive) return;
  App* app = *alive;
  app->feed_.ran(ran->second);
  app->deliver_events();
}

void App::exit(int code) {
  exit_code_ = code;
  post_to_main([this] {
    if (quitting_) return;
    quitting_ = true;
    // Every page finishes its pending saves first; the store is written after the loop.
    std::vector<WebKitWebView*> views;
    bool pending = false;
    for (auto& window : windows_)
      if (window->view && window->page_loaded && window->label != "splash") {
        views.push_back(window->view);
        pending = pending || window->saves_pending;
      }
    ask_pages_to_save(views, save_wait_ms(pending), [] { gtk_main_quit(); });
  });
}

void App::spawn(std::function<void()> work, std::chrono::milliseconds delay) {
  pool_->post_after(std::move(work), delay);
}

int App::run_loop() {
  // Logout, shutdown, kill and Ctrl+C end the program through the same exit as the
  // last window's close: the pages' pending saves first, then the store.
  std::vector<guint> signal_sources;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signal_sources.push_back(g_unix_signal_add(
        signal,
        [](gpointer self) -> gboolean {
          static_cast<App*>(self)->exit(0);
          return G_SOURCE_CONTINUE;
        },
        this));
  }
  gtk_main();
  for (guint source : signal_sources) g_source_remove(source);
  // No dialog answers once the loop has ended: pickers still waiting must not hold the pool.
  close_file_dialogs();
  store_->flush();
  if (!pool_->finish(kExitWorkWait)) std::fprintf(stderr, "work left undone at exit: %zu\n", pool_->outstanding());
  return exit_code_;
}

}  // namespace marlune::platform
