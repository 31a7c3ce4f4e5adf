// The web side of the windows: the web context with our scheme, the page scripts
// with the bridge key, and one web view per window.
#include "platform/app.h"

#include "context/deployment_overrides.h"
#include "context/page_api_scripts.h"
#include "platform/automation.h"
#include "platform/page_shim.h"
#include "platform/script_dialogs.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <random>
#include <span>

namespace marlune::platform {

namespace {

std::filesystem::path xdg_dir(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value) return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/") / fallback;
}

// The page scripts in one scope that holds the bridge key (see page_api_scripts.cpp).
std::string joined_page_scripts(std::span<const std::string_view> scripts, const std::string& bridge_key) {
  std::string all = "(function (bridgeKey) {\n";
  for (auto script : scripts) {
    all += script;
    all += '\n';
  }
  all += "})(" + json_text(Json(bridge_key)) + ");\n";
  return all;
}

// 128 random bits as hex, new for every run of the program.
std::string new_bridge_key() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = random();
    for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(word >> shift) & 15];
  }
  return key;
}

}  // namespace

void App::init_web_context() {
  const std::string identifier = context_.config.product.identifier;
  const std::string data_dir = (xdg_dir("XDG_DATA_HOME", ".local/share") / identifier).string();
  const std::string cache_dir = (xdg_dir("XDG_CACHE_HOME", ".cache") / identifier).string();
  auto data_manager = GPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // The engine bounds a web process by 3 GB whatever the machine has: past half of it,
  // every half minute it drops its caches (styles, fonts, compiled code), and a keystroke
  // in a long document that came after took ten times as long. The bound here is the
  // machine's memory; the engine's fractions of it stay.
  load_page_shim();
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    const auto megabytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size) >> 20;
    if (megabytes > 3072) webkit_memory_pressure_settings_set_memory_limit(pressure, static_cast<guint>(megabytes));
  }
  web_context_ = GPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), "memory-pressure-settings", pressure, nullptr)));
  webkit_memory_pressure_settings_free(pressure);
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  webkit_web_context_register_uri_scheme(web_context_.get(), "marlune", &App::handle_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, "marlune");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "marlune");

  if (options_.automation) enable_automation(*this, web_context_.get());

  bridge_key_ = new_bridge_key();
  page_scripts_ = joined_page_scripts(context_.page_api_scripts, bridge_key_) + deployment::page_overrides_script();
}

WebKitWebView* App::make_view(const WindowConfig& config, bool related) {
  // The splash has a web process of its own: it is transparent, which needs the
  // compositor, and it goes away after start-up, taking that process with it. Every
  // other view shares one web process with acceleration off, which keeps the whole
  // tree near the memory of a single browser tab.
  auto settings = GPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(
      settings.get(),
      config.transparent ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings.get(), options_.automation);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  // Edit › Paste runs execCommand("paste"), which the engine refuses unless pages may
  // read the clipboard; only our own origin is ever loaded, so this reaches no other page.
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
  // A content manager per view, although the views share a web process: the bridge's
  // message handler then knows which window called.
  auto content_manager = GPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto script = GPtr<WebKitUserScript>::adopt(webkit_user_script_new(
      page_scripts_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
      nullptr));
  webkit_user_content_manager_add_script(content_manager.get(), script.get());
  g_signal_connect(content_manager.get(), "script-message-with-reply-received::marlune",
                   G_CALLBACK(&App::handle_bridge_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager.get(), "marlune", nullptr);
  // The view is floating: its window's container takes that reference.
  GObject* object;
  if (related && shared_view_) {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", shared_view_, "user-content-manager",
                                   content_manager.get(), "settings", settings.get(), "is-controlled-by-automation",
                                   options_.automation, nullptr));
  } else {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager",
                                   content_manager.get(), "settings", settings.get(), "is-controlled-by-automation",
                                   options_.automation, nullptr));
  }
  handle_script_dialogs(WEBKIT_WEB_VIEW(object));
  return WEBKIT_WEB_VIEW(object);
}

}  // namespace marlune::platform
