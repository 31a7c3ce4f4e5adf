// The build-time configuration of the program as one record, built once on the
// context thread and read-only afterwards.
#pragma once

#include "context/assets.h"
#include "context/permission_grant.h"

#include <nlohmann/json.hpp>

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marlune {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // pre-release, empty when none
  std::string build;  // build metadata, empty when none; no part of precedence

  // Throws std::invalid_argument with the parse error.
  static SemVer parse(std::string_view text);
  std::string to_string() const;

  // Semantic-version precedence; build metadata only breaks ties, so that equal
  // versions are also equal under ==.
  friend bool operator==(const SemVer& a, const SemVer& b);
  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
};

// A parsed absolute web address of the form scheme://host[:port]/path.
struct Url {
  std::string scheme;  // lower case
  std::string host;
  std::uint16_t port = 0;  // 0 when the address names none
  std::string path;        // "/" at least

  // Throws std::invalid_argument with the parse error.
  static Url parse(std::string_view text);
  std::string to_string() const;

  friend bool operator==(const Url&, const Url&) = default;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// One row of the window table. Members the platform has no use for are left out.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url = "index.html";
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x, y;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth, minHeight;
  std::optional<double> maxWidth, maxHeight;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  bool shadow = true;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  bool javascriptDisabled = false;
};

// An image as 8-bit RGBA rows from the top, un-premultiplied, referenced in place.
struct RgbaImage {
  std::span<const std::uint8_t> rgba;
  int width = 0;
  int height = 0;
};

struct ProductConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct BuildConfig {
  std::string dev_url;        // parsed development-server URL, as text
  Url dev_server;             // the same, parsed
  std::string frontend_dist;  // "../dist"
};

struct BundleConfig {
  std::vector<std::string> icons;
  std::string licence_file;
};

struct AppConfig {
  ProductConfig product;
  std::vector<WindowConfig> windows;
  bool page_global_api = true;
  std::optional<std::string> content_security_policy;      // none
  std::optional<std::string> dev_content_security_policy;  // none
  bool isolation = false;
  bool tray_icon = false;
  BuildConfig build;
  BundleConfig bundle;
  // Service name to its settings; only "updater" has an entry.
  std::map<std::string, nlohmann::json> plugins;
};

struct AppContext {
  AppConfig config;
  PackageInfo package_info;
  std::optional<std::vector<std::uint8_t>> app_icon;  // none
  RgbaImage default_window_icon;
  PermissionGrant permission_grant;
  EmbeddedAssets assets;
  std::span<const std::string_view> page_api_scripts;
};

AppContext build_app_context(EmbeddedAssets assets);

// The seven declared windows in table order.
std::vector<WindowConfig> build_window_table();

// The plugin settings map: exactly one entry, "updater".
std::map<std::string, nlohmann::json> build_plugin_settings();

}  // namespace marlune
