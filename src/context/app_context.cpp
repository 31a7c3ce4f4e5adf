/*
 * Builds the program's configuration record from constants compiled into it, and holds the strict
 * version and URL parsers this needs. build_app_context brings it together: it fills an AppConfig
 * from the constants, the window table and the plugin settings, puts the version and the
 * development-server address through the parsers, and moves everything with the caller's assets
 * into one AppContext. Both parsers throw std::invalid_argument through one helper, so a malformed
 * constant ends the call instead of giving a half-filled record.
 */
#include "context/app_context.h"

#include "context/default_window_icon.h"
#include "context/deployment.h"
#include "context/page_api_scripts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace marlune {

namespace {

constexpr std::string_view kProductName = "Pelmora Marlune";
constexpr std::string_view kVersion = "0.5.0";
constexpr std::string_view kIdentifier = "app.pelmora.marlune";
constexpr std::string_view kDevServerUrl = "http://localhost:1420/";
constexpr std::string_view kFrontendDist = "../dist";
constexpr std::string_view kAuthors = "Pelmora";
constexpr std::string_view kDescription = "Pelmora Marlune desktop app";
constexpr std::string_view kPackageName = "marlune-desktop";

constexpr std::string_view kUpdateFeedRoute = "/storage/buckets/hollin/files/desktop-latest.json/view";
static_assert(!deployment::kBackendApiUrl.ends_with('/'),
              "backendApiUrl is written without a trailing slash; the update feed appends its own");

// The window table. Every member not listed here keeps the platform's default, except
// that no window has the system's decorations: the pages draw their own title bar.
struct WindowRow {
  std::string_view label;
  std::string_view url;
  std::string_view title;
  double width, height;
  std::optional<double> min_width, min_height;
  bool center, resizable, visible, transparent, always_on_top, skip_taskbar;
};

// The six flags of a row run from center to skip_taskbar, as in the struct. Only the splash row
// sets visible, so the other six windows start hidden.
constexpr WindowRow kWindowRows[] = {
    {"splash", "splash.html", "Pelmora Marlune", 460, 320, std::nullopt, std::nullopt, true, false, true, true, true, true},
    {"main", "index.html", "Pelmora Marlune", 1280, 800, 900, 600, false, true, false, false, false, false},
    {"wyr-lettra", "index.html", "Lettra \u2014 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-ravelle", "index.html", "Ravelle \u2014 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-tallix", "index.html", "Tallix \u2014 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-jotta", "index.html", "Jotta \u2014 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
    {"wyr-hollin", "index.html", "Hollin \u2014 Marlune", 1200, 780, 800, 560, false, true, false, false, false, false},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_identifier_char(char c) { return is_digit(c) || is_alpha(c) || c == '-'; }
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

[[noreturn]] void fail(std::string_view what, std::string_view text) {
  throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) + "\"");
}

std::uint64_t parse_number(std::string_view part, std::string_view text) {
  if (part.empty() || !all_digits(part)) fail("invalid version: major, minor and patch must be numbers", text);
  // A lone "0" passes, "01" does not. With one spelling per number, to_string gives back the text
  // that was parsed.
  if (part.size() > 1 && part.front() == '0') fail("invalid version: a number has a leading zero", text);
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The digits were checked above, so only a value beyond 64 bits fails here, such as
  // 18446744073709551616.
  if (ec != std::errc() || end != part.data() + part.size()) fail("invalid version: number too large", text);
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; pre-release numbers carry no leading zero.
void check_identifiers(std::string_view ids, bool pre_release, std::string_view text) {
  const std::string_view what = pre_release ? "pre-release" : "build metadata";
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = ids.find('.', start);
    const std::string_view id = ids.substr(start, dot == std::string_view::npos ? ids.npos : dot - start);
    // Catches "a..b" and a trailing dot, and also text that ends right at the '-' or '+', which
    // would otherwise look like a version without that part.
    if (id.empty()) fail("invalid version: empty " + std::string(what) + " identifier", text);
    if (!std::all_of(id.begin(), id.end(), is_identifier_char)) {
      fail("invalid version: unexpected character in " + std::string(what), text);
    }
    // Applies to all-digit identifiers only: "0" and "0a1" pass, "01" fails. compare_pre_release
    // relies on this when it ranks numbers by length.
    if (pre_release && id.size() > 1 && id.front() == '0' && all_digits(id)) {
      fail("invalid version: a pre-release number has a leading zero", text);
    }
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

std::strong_ordering compare_pre_release(std::string_view a, std::string_view b) {
  // A version without a pre-release ranks above the same version with one.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty();
  std::size_t ia = 0, ib = 0;
  for (;;) {
    const std::size_t da = a.find('.', ia), db = b.find('.', ib);
    const std::string_view x = a.substr(ia, da == a.npos ? a.npos : da - ia);
    const std::string_view y = b.substr(ib, db == b.npos ? b.npos : db - ib);
    const bool nx = all_digits(x), ny = all_digits(y);
    std::strong_ordering order = std::strong_ordering::equal;
    if (nx && ny) {
      // Without leading zeros a longer number is the larger one, whatever its size.
      order = x.size() <=> y.size();
      // Same length, so text order is number order. For "rc.9" and "rc.10" the lengths 1 and 2
      // have already settled it, where text order would put 10 first.
      if (order == 0) order = x <=> y;
    } else if (nx != ny) {
      // A number ranks below an identifier with letters or hyphens, so 1.0.0-1 comes before
      // 1.0.0-alpha.
      order = nx ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = x <=> y;
    }
    if (order != 0) return order;
    // All identifiers so far were equal, so the list that goes on ranks higher: for "alpha" and
    // "alpha.1" this is false <=> true, which is less. When both end together the result is equal.
    if (da == a.npos || db == b.npos) return (da != a.npos) <=> (db != b.npos);
    ia = da + 1;
    ib = db + 1;
  }
}

WindowConfig make_window(const WindowRow& row) {
  WindowConfig w;
  w.label = row.label;
  w.url = row.url;
  w.title = row.title;
  w.width = row.width;
  w.height = row.height;
  w.minWidth = row.min_width;
  w.minHeight = row.min_height;
  w.center = row.center;
  w.resizable = row.resizable;
  w.visible = row.visible;
  w.transparent = row.transparent;
  w.alwaysOnTop = row.always_on_top;
  w.skipTaskbar = row.skip_taskbar;
  w.decorations = false;
  return w;
}

}  // namespace

SemVer SemVer::parse(std::string_view text) {
  std::string_view rest = text;
  SemVer v;
  // Build metadata is cut off first because it may hold a '-' itself. "1.2.3-rc.1+b-7" gives build
  // "b-7", then pre "rc.1", and leaves "1.2.3" for the numbers.
  if (const auto plus = rest.find('+'); plus != rest.npos) {
    v.build = std::string(rest.substr(plus + 1));
    check_identifiers(v.build, false, text);
    rest = rest.substr(0, plus);
  }
  // The first '-' splits, so later ones stay in the pre-release: "1.0.0-rc-1" has pre "rc-1".
  if (const auto dash = rest.find('-'); dash != rest.npos) {
    v.pre = std::string(rest.substr(dash + 1));
    check_identifiers(v.pre, true, text);
    rest = rest.substr(0, dash);
  }
  const auto d1 = rest.find('.');
  // Without a first dot the second search is skipped, as d1 + 1 would wrap round to 0.
  const auto d2 = d1 == rest.npos ? rest.npos : rest.find('.', d1 + 1);
  if (d2 == rest.npos || rest.find('.', d2 + 1) != rest.npos) {
    fail("invalid version: expected major.minor.patch", text);
  }
  v.major = parse_number(rest.substr(0, d1), text);
  v.minor = parse_number(rest.substr(d1 + 1, d2 - d1 - 1), text);
  v.patch = parse_number(rest.substr(d2 + 1), text);
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (auto c = compare_pre_release(a.pre, b.pre); c != 0) return c;
  // Reached only when precedence is equal. Plain text order is enough to tell builds apart, so
  // "10" sorts before "9" here.
  return a.build <=> b.build;
}

Url Url::parse(std::string_view text) {
  const auto sep = text.find("://");
  // An empty scheme is refused here, which keeps the front() call below valid.
  if (sep == text.npos || sep == 0) fail("invalid URL: no scheme", text);
  Url url;
  url.scheme = std::string(text.substr(0, sep));
  if (!is_alpha(url.scheme.front()) ||
      !std::all_of(url.scheme.begin(), url.scheme.end(),
                   [](char c) { return is_digit(c) || is_alpha(c) || c == '+' || c == '-' || c == '.'; })) {
    fail("invalid URL: bad scheme", text);
  }
  std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

  std::string_view rest = text.substr(sep + 3);
  const auto path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  url.path = path_start == rest.npos ? "/" : std::string(rest.substr(path_start));

  if (const auto colon = authority.rfind(':'); colon != authority.npos) {
    const std::string_view port = authority.substr(colon + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Zero is refused because the port field uses 0 for "none named". The upper bound has to be
    // tested before the cast, where 65536 would turn into 0.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
      fail("invalid URL: bad port", text);
    }
    url.port = static_cast<std::uint16_t>(value);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) fail("invalid URL: empty host", text);
  // This narrow set also turns away user info, bracketed IPv6 addresses and a query that follows
  // the host without a '/'.
  if (!std::all_of(authority.begin(), authority.end(),
                   [](char c) { return is_digit(c) || is_alpha(c) || c == '-' || c == '.'; })) {
    fail("invalid URL: bad host", text);
  }
  // Spaces and control characters are refused. The byte is taken as unsigned so that UTF-8 bytes
  // of 0x80 and up, negative in a signed char, do not fall under the <= 0x20 test.
  if (std::any_of(url.path.begin(), url.path.end(),
                  [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
    fail("invalid URL: bad path", text);
  }
  url.host = std::string(authority);
  return url;
}

std::string Url::to_string() const {
  std::string s = scheme + "://" + host;
  if (port != 0) s += ":" + std::to_string(port);
  return s + path;
}

std::vector<WindowConfig> build_window_table() {
  std::vector<WindowConfig> table;
  table.reserve(std::size(kWindowRows));
  for (const WindowRow& row : kWindowRows) table.push_back(make_window(row));
  return table;
}

// The endpoint is plain concatenation: the route brings the slash between the two, and the
// static_assert above keeps the base from adding a second.
std::map<std::string, nlohmann::json> build_plugin_settings() {
  // The updater is configured only: nothing starts it, so this feed is never fetched.
  nlohmann::json updater = {
      {"active", true},
      {"endpoints", nlohmann::json::array({std::string(deployment::kBackendApiUrl) + std::string(kUpdateFeedRoute)})},
      {"pubkey", std::string(deployment::kUpdaterPublicKey)},
  };
  std::map<std::string, nlohmann::json> plugins;
  plugins.emplace("updater", std::move(updater));
  return plugins;
}

AppContext build_app_context(EmbeddedAssets assets) {
  AppConfig config;
  config.product = {std::string(kProductName), std::string(kVersion), std::string(kIdentifier)};
  config.windows = build_window_table();

  const Url dev_server = Url::parse(kDevServerUrl);
  config.build.dev_url = dev_server.to_string();
  config.build.dev_server = dev_server;
  config.build.frontend_dist = std::string(kFrontendDist);

  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  config.bundle.licence_file = "EULA.txt";

  config.plugins = build_plugin_settings();

  // Parsed from the config's own version text, so both records carry the same number. It has to
  // happen before config is moved away below.
  PackageInfo package_info{std::string(kProductName), SemVer::parse(config.product.version), std::string(kAuthors),
                           std::string(kDescription), std::string(kPackageName)};

  // The values are positional and must follow the member order of AppContext; the std::nullopt is
  // app_icon. The default icon is only referenced, so its pixel data has to outlive the context.
  return AppContext{
      std::move(config),
      std::move(package_info),
      std::nullopt,
      RgbaImage{kDefaultWindowIconRgba, kDefaultWindowIconSize, kDefaultWindowIconSize},
      PermissionGrant{},
      std::move(assets),
      page_api_scripts(),
  };
}

}  // namespace marlune
