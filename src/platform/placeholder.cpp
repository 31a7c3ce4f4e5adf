#include "platform/placeholder.h"

#include "platform/app_window.h"
#include "platform/glib_ptr.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace marlune::platform {

namespace {

// The boot markup's measures (index.html): a 42 px mark with 10 px corners, 18 px
// above a 14 px line of text, both centred in the window.
constexpr double kMark = 42, kCorner = 10, kGap = 18;
constexpr int kMarkFontPx = 24, kTextFontPx = 14;
constexpr const char* kFamily = "Inter, sans-serif";

void set_colour(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

GPtr<PangoLayout> layout(GtkWidget* widget, const char* text, int px, bool bold) {
  auto out = GPtr<PangoLayout>::adopt(gtk_widget_create_pango_layout(widget, text));
  PangoFontDescription* font = pango_font_description_from_string(kFamily);
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(out.get(), font);
  pango_font_description_free(font);
  return out;
}

void paint(GtkWidget* widget, cairo_t* cr, double width, double height, bool dark) {
  set_colour(cr, dark ? 0x0b0b0e : 0xf6f6f8);
  cairo_paint(cr);

  auto text = layout(widget, "Loading Marlune\u2026", kTextFontPx, false);
  int text_w = 0, text_h = 0;
  pango_layout_get_pixel_size(text.get(), &text_w, &text_h);
  const double top = (height - (kMark + kGap + text_h)) / 2;
  const double left = (width - kMark) / 2;

  cairo_new_sub_path(cr);
  cairo_arc(cr, left + kMark - kCorner, top + kCorner, kCorner, -G_PI / 2, 0);
  cairo_arc(cr, left + kMark - kCorner, top + kMark - kCorner, kCorner, 0, G_PI / 2);
  cairo_arc(cr, left + kCorner, top + kMark - kCorner, kCorner, G_PI / 2, G_PI);
  cairo_arc(cr, left + kCorner, top + kCorner, kCorner, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  set_colour(cr, 0xff3217);
  cairo_fill(cr);

  auto mark = layout(widget, "P", kMarkFontPx, true);
  int mark_w = 0, mark_h = 0;
  pango_layout_get_pixel_size(mark.get(), &mark_w, &mark_h);
  set_colour(cr, 0xffffff);
  cairo_move_to(cr, left + (kMark - mark_w) / 2, top + (kMark - mark_h) / 2);
  pango_cairo_show_layout(cr, mark.get());

  set_colour(cr, 0x6a6a73);
  cairo_move_to(cr, (width - text_w) / 2, top + kMark + kGap);
  pango_cairo_show_layout(cr, text.get());
}

gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  paint(widget, cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget),
        (*static_cast<std::function<bool()>*>(data))());
  return TRUE;
}

// GTK paints a window only once the main loop gets to it, and the view's first paint
// after a map may wait for its web process; until then the X server shows the
// window's background, which is this picture rather than nothing.
void paint_background(GtkWidget* widget, gpointer data) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
  cairo_surface_t* picture = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height);
  cairo_t* cr = cairo_create(picture);
  paint(widget, cr, width, height, (*static_cast<std::function<bool()>*>(data))());
  cairo_destroy(cr);
  cairo_surface_flush(picture);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_pattern(window, pattern);
  G_GNUC_END_IGNORE_DEPRECATIONS
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(picture);
}

// Two frames: the first animation frame runs in the rendering update that draws the
// page, the second after it.
constexpr const char* kTwoFrames =
    "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));"
    "return null;";
// A world of its own, so nothing the page does to its globals changes the wait.
constexpr const char* kWorld = "marlune-host";

// Those frames are not yet what the view shows: the page's tiles are painted apart
// from them and, on a busy machine, reach the view later, so it first shows its empty
// white ground, then the page's background colour alone, then the page. So what the
// view would show is looked at itself, drawn small, at each frame of the window.
constexpr int kProbeWidth = 160;
// The page's boot markup may not know the theme yet and shows the light one until its
// script has read it; a page that still looks the other way after this long is what it
// is (a white sheet in the dark theme), and one that stays one colour is shown anyway
// after the longer wait.
constexpr gint64 kThemeWaitUs = 2 * G_USEC_PER_SEC;
constexpr gint64 kLongestProbeUs = 10 * G_USEC_PER_SEC;

// Whether the view would now show more than one colour and, unless `dark` is empty, is
// as dark or light as it says.
bool view_shows_page(GtkWidget* view, std::optional<bool> dark) {
  const int width = gtk_widget_get_allocated_width(view), height = gtk_widget_get_allocated_height(view);
  if (width < 1 || height < 1) return false;
  const double scale = std::min(1.0, double(kProbeWidth) / width);
  const int w = std::max(3, int(width * scale)), h = std::max(3, int(height * scale));
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(probe);
  cairo_scale(cr, double(w) / width, double(h) / height);
  gtk_widget_draw(view, cr);
  cairo_destroy(cr);
  cairo_surface_flush(probe);
  const unsigned char* data = cairo_image_surface_get_data(probe);
  const int stride = cairo_image_surface_get_stride(probe);
  const auto pixel = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xffffff;
  };
  bool flat = true;
  double light = 0;
  // The outermost pixels are left out: scaled down, the page's edges blend with the
  // probe's own black ground.
  const std::uint32_t first = pixel(1, 1);
  for (int y = 1; y < h - 1; y++)
    for (int x = 1; x < w - 1; x++) {
      const std::uint32_t p = pixel(x, y);
      flat = flat && p == first;
      light += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
    }
  cairo_surface_destroy(probe);
  const bool looks_dark = light / (3.0 * 255 * (w - 2) * (h - 2)) < 0.5;
  return !flat && (!dark || looks_dark == *dark);
}

struct Probe {
  std::function<bool()> theme_is_dark;
  bool dark = false;
  std::function<void()> done;
  gint64 since = g_get_monotonic_time();
};

gboolean probe_frame(GtkWidget* view, GdkFrameClock*, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  const gint64 waited = g_get_monotonic_time() - probe->since;
  const std::optional<bool> theme = waited < kThemeWaitUs ? std::optional(probe->dark) : std::nullopt;
  if (!view_shows_page(view, theme) && waited < kLongestProbeUs) return G_SOURCE_CONTINUE;
  auto done = std::move(probe->done);
  probe->done = nullptr;
  done();
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkWidget* placeholder_new(std::function<bool()> dark) {
  GtkWidget* area = gtk_drawing_area_new();
  auto* held = new std::function<bool()>(std::move(dark));
  g_signal_connect_data(
      area, "draw", G_CALLBACK(draw), held,
      [](gpointer data, GClosure*) { delete static_cast<std::function<bool()>*>(data); }, GConnectFlags(0));
  return area;
}

void clear_placeholder_background(GtkWidget* toplevel) {
  if (GdkWindow* window = gtk_widget_get_window(toplevel)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_pattern(window, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

void paint_placeholder_as_background(GtkWidget* toplevel, std::function<bool()> dark) {
  auto* held = new std::function<bool()>(std::move(dark));
  g_signal_connect_data(
      toplevel, "realize", G_CALLBACK(paint_background), held,
      [](gpointer data, GClosure*) { delete static_cast<std::function<bool()>*>(data); }, G_CONNECT_AFTER);
}

void after_page_shows(WebKitWebView* view, std::function<bool()> dark, std::function<void()> done) {
  webkit_web_view_call_async_javascript_function(
      view, kTwoFrames, -1, nullptr, kWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
        GError* error = nullptr;
        auto value = GPtr<JSCValue>::adopt(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error));
        GErrorPtr failed(error);
        // The page could not be asked (it went, or a new document came): the caller
        // tells which; nothing is left to look at for this one.
        if (failed) {
          probe->done();
          return;
        }
        probe->since = g_get_monotonic_time();
        probe->dark = probe->theme_is_dark();
        gtk_widget_add_tick_callback(GTK_WIDGET(source), probe_frame, probe.release(),
                                     [](gpointer p) { delete static_cast<Probe*>(p); });
      },
      new Probe{.theme_is_dark = std::move(dark), .done = std::move(done)});
}

bool App::theme_is_dark() {
  CommandResult stored = store_->call("get", Json{{"key", "theme"}});
  return stored.is_ok() && stored.value().value("value", Json()) == "dark";
}

// The placeholder goes once the page would show itself in the mapped window.
void AppAccess::remove_placeholder_after_first_frame(App::Window& window) {
  if (!window.placeholder || window.frames_wait || !window.page_loaded ||
      !gtk_widget_get_mapped(GTK_WIDGET(window.window)))
    return;
  static unsigned waits = 0;
  const unsigned wait = window.frames_wait = ++waits;
  App* app = window.owner;
  WebKitWebView* view = window.view;
  after_page_shows(view, [app] { return app->theme_is_dark(); }, [app, view, wait] {
    App::Window* shown = app->find(view);
    if (!shown || shown->frames_wait != wait || !shown->placeholder) return;
    gtk_widget_destroy(shown->placeholder);
    clear_placeholder_background(GTK_WIDGET(shown->window));
    shown->placeholder = nullptr;
    shown->frames_wait = 0;
  });
}

gboolean AppAccess::mapped(GtkWidget*, GdkEvent*, gpointer data) {
  remove_placeholder_after_first_frame(*static_cast<App::Window*>(data));
  return FALSE;
}

}  // namespace marlune::platform
