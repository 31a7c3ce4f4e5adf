// Runs a program and watches, from outside, the first top-level window with a given
// role: when it is mapped, when it first shows something other than one flat colour,
// and when what it shows last changed before it settled (stayed the same for the
// settle time, once it has shown something other than its picture at the map; changes
// of a small share of the window, such as a scrollbar fading out, do not count). Every
// figure is in milliseconds from the exec.
//
// Usage: paint_watch <role> <settle ms> <timeout ms> -- <program> [args...]
// Prints one line: "mapped <ms> first_paint <ms> content <ms> blank_after_map <0|1>",
// where blank_after_map says whether a capture taken at the map was one flat colour.
// The program is killed at the end; its exit status is not ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

double since_start() { return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count(); }

std::string window_role(Display* dpy, Window w) {
  static const Atom role = XInternAtom(dpy, "WM_WINDOW_ROLE", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy, w, role, 0, 256, False, XA_STRING, &type, &format, &count, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return out;
}

std::vector<Window> client_list(Display* dpy) {
  static const Atom list = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<Window> out;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    auto* ids = reinterpret_cast<Window*>(data);
    out.assign(ids, ids + count);
  }
  if (data) XFree(data);
  return out;
}

struct Capture {
  bool flat = false;       // every sampled pixel has the colour of the first one
  std::uint64_t hash = 0;  // of every pixel
  std::vector<unsigned char> pixels;
};

// A change counts as new content when it covers more than this share of the window: an
// overlay scrollbar fading out or a blinking caret is not what the window shows.
constexpr double kContentShare = 0.005;

bool shows_new_content(const Capture& before, const Capture& now) {
  if (before.pixels.size() != now.pixels.size()) return true;
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 4 <= now.pixels.size(); i += 4)
    if (std::memcmp(&before.pixels[i], &now.pixels[i], 4) != 0) differing++;
  return double(differing) > kContentShare * double(now.pixels.size() / 4);
}

std::optional<Capture> capture(Display* dpy, Window w) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable) return std::nullopt;
  XImage* image = XGetImage(dpy, w, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Capture out;
  const unsigned long first = XGetPixel(image, 0, 0);
  out.flat = true;
  for (int y = 0; y < attrs.height && out.flat; y += 3)
    for (int x = 0; x < attrs.width; x += 3)
      if (XGetPixel(image, x, y) != first) {
        out.flat = false;
        break;
      }
  std::uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(image->data);
  for (std::size_t i = 0, n = std::size_t(image->bytes_per_line) * attrs.height; i < n; i++)
    hash = (hash ^ bytes[i]) * 1099511628211ull;
  out.hash = hash;
  out.pixels.assign(bytes, bytes + std::size_t(image->bytes_per_line) * attrs.height);
  XDestroyImage(image);
  return out;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: paint_watch <role> <settle ms> <timeout ms> -- <program> [args...]\n");
    return 2;
  }
  const std::string role = argv[1];
  const double settle_ms = std::atof(argv[2]);
  const double timeout_ms = std::atof(argv[3]);

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "paint_watch: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
    std::fprintf(stderr, "paint_watch: no DAMAGE extension\n");
    return 2;
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
  std::set<Window> known;
  for (Window w : client_list(dpy)) known.insert(w);
  XSync(dpy, False);

  g_start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[5], argv + 5);
    _exit(127);
  }

  Window target = 0;
  std::optional<double> mapped, first_paint, last_change;
  bool blank_after_map = false;
  // What the window showed at its map, and whether it has shown anything else since: a
  // picture put up at the map in place of the page (a blank window, a loading picture)
  // may stay longer than the settle wait while the page loads, and is not its content.
  std::uint64_t at_map = 0;
  Capture last_content;
  bool changed_since_map = false;
  const int fd = ConnectionNumber(dpy);

  auto look_at_target = [&]() {
    if (!target) return;
    const auto seen = capture(dpy, target);
    if (!seen) return;
    const double now = since_start();
    if (!mapped) {
      mapped = now;
      blank_after_map = seen->flat;
      at_map = seen->hash;
    }
    if (!seen->flat && !first_paint) first_paint = now;
    if (seen->hash != at_map) changed_since_map = true;
    // Only a change that shows counts: a repaint of the same pixels is not new content.
    if (first_paint && (!last_change || shows_new_content(last_content, *seen))) {
      last_change = now;
      last_content = std::move(*seen);
    }
  };

  while (since_start() < timeout_ms) {
    if (last_change && changed_since_map && since_start() - *last_change > settle_ms) break;
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == PropertyNotify && !target) {
        for (Window w : client_list(dpy)) {
          if (known.insert(w).second && window_role(dpy, w) == role) {
            target = w;
            XSelectInput(dpy, w, StructureNotifyMask);
            XDamageCreate(dpy, w, XDamageReportNonEmpty);
            look_at_target();
          }
        }
      } else if (ev.type == damage_event + XDamageNotify) {
        auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
        XDamageSubtract(dpy, d->damage, None, None);
        look_at_target();
      } else if (ev.type == MapNotify && ev.xmap.window == target) {
        look_at_target();
      }
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5);
  }

  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!mapped || !first_paint) {
    std::printf("mapped %.1f first_paint -1 content -1 blank_after_map %d\n", mapped.value_or(-1), int(blank_after_map));
    return 1;
  }
  std::printf("mapped %.1f first_paint %.1f content %.1f blank_after_map %d\n", *mapped, *first_paint, *last_change,
              int(blank_after_map));
  return 0;
}
