// The running application over GTK and WebKitGTK: the declared windows with their web
// views, the registry by label, the custom scheme that serves the pages and carries
// the command bridge, and the shell's AppHandle.
#pragma once

#include "account/account_commands.h"
#include "commands/dispatcher.h"
#include "commands/envelope.h"
#include "commands/watchers.h"
#include "context/app_context.h"
#include "core/store.h"
#include "core/worker_pool.h"
#include "platform/event_batch.h"
#include "platform/glib_ptr.h"
#include "shell/app_handle.h"
#include "shell/open_files.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>


#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace marlune::platform {

struct AppOptions {
  bool automation = false;  // a test build started by WebKitWebDriver
};

class App final : public shell::AppHandle {
 public:
  App(AppContext context, AppOptions options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Creates the declared windows in table order, only the visible ones shown. Answers
  // an error text when one cannot be created.
  std::optional<std::string> create_windows();

  // Runs the loop until exit(); answers the exit code. Writes the store before it returns.
  int run_loop();

  const AppContext& context() const { return context_; }
  StoreService& store() { return *store_; }

  // shell::AppHandle
  bool window_exists(std::string_view label) override;
  void show(std::string_view label) override;
  void hide(std::string_view label) override;
  void unminimise(std::string_view label) override;
  void focus(std::string_view label) override;
  void request_close(std::string_view label) override;
  void set_icon(std::string_view label, RgbaImage icon) override;
  void preload(std::string_view label) override;
  bool is_visible(std::string_view label) override;
  std::vector<std::string> labels() override;
  void emit(std::string_view event, const Json& payload) override;
  void exit(int code) override;
  void spawn(std::function<void()> work, std::chrono::milliseconds delay = {}) override;

  struct Window;

 private:
  friend struct AppAccess;

  Window* find(std::string_view label);
  Window* find(WebKitWebView* view);
  // Runs `op` on the window now when on the main thread, else queued in order.
  void on_window(std::string_view label, void (*op)(App&, Window&));
  void ensure_loaded(Window& window);
  // The stored theme, as the placeholders paint it.
  bool theme_is_dark();
  // The hidden pages load once the first window shown has its page; see preload().
  void load_rest_after_first_shown(Window& shown);
  // The web context with our scheme, the bridge key and the page scripts (web_views.cpp).
  void init_web_context();
  WebKitWebView* make_view(const WindowConfig& config, bool related);
  void window_destroyed(Window* window);
  // Hands every page that has run its last script of events its next one (see EventFeed).
  void deliver_events();
  static void events_ran(GObject* view, GAsyncResult* result, gpointer data);

  // The scheme handler: assets for GET, the command bridge for POST "/.ipc".
  static void handle_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void serve_asset(WebKitURISchemeRequest* request);
  void serve_command(WebKitURISchemeRequest* request);
  // The quicker bridge for small requests: a script message with a reply, through the
  // view's own content manager, so the calling window is known.
  static gboolean handle_bridge_message(WebKitUserContentManager* manager, JSCValue* message,
                                        WebKitScriptMessageReply* reply, gpointer self);
  // One bridge request from `view`'s page, on either path; `ours` is the trust check's
  // verdict. `finish` gets the envelope text, on the main thread. `rest`, when given, is
  // the stream the body continues in; it is taken.
  using FinishBridge = std::function<void(int status, std::string text)>;
  void answer_bridge_request(WebKitWebView* view, bool ours, std::string body, FinishBridge finish,
                             GInputStream* rest = nullptr);
  // Takes one part of a large request sent as script messages (the message's body in
  // `body`). Answers true once `body` holds the whole request; until then, and for a part
  // out of order, the part has been answered through `finish`.
  bool gather_part(Window& window, JSCValue* message, std::string& body, const FinishBridge& finish);
  void answer_parsed_request(WebKitWebView* view, bool ours, std::optional<BridgeRequest> parsed, FinishBridge finish);
  void answer_command(std::string_view name, Json args, Window* caller, Reply reply);

  AppContext context_;
  AppOptions options_;
  GPtr<WebKitWebContext> web_context_;
  std::string page_scripts_;  // run in every top frame of ours; each view has its own content manager
  WebKitWebView* shared_view_ = nullptr;  // the first view of the shared web process
  // Carried by every bridge request of our own top frames; known to no other frame.
  std::string bridge_key_;
  std::uint64_t last_large_answer_ = 0;  // numbers the large answers handed over the scheme
  std::vector<std::unique_ptr<Window>> windows_;
  std::mutex labels_mutex_;
  std::set<std::string, std::less<>> live_labels_;
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<account::AccountServices> account_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<StoreService> store_;
  GMainLoop* loop_ = nullptr;
  std::atomic<int> exit_code_{0};
  bool quitting_ = false;
  std::string first_shown_;  // the label of the first window shown after splash
  bool rest_scheduled_ = false;
  shell::OpenFiles open_files_;  // what each window's tabs show
  EventBatch events_;
  EventFeed feed_{events_};
  // Held by the scripts of events on their way, which answer after the App may be gone.
  std::shared_ptr<App*> alive_ = std::make_shared<App*>(this);
  // Last, so its notifier threads are joined before anything they send through goes.
  Watchers watchers_;
};

}  // namespace marlune::platform
