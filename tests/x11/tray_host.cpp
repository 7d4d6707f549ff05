// A minimal notification area for the X11 tests: it owns the system-tray
// selection of its screen, docks icons into containers of its own through
// XEmbed and reports every change on standard output, one flushed line each:
//   manager <window>   it owns _NET_SYSTEM_TRAY_S<screen> and has said so
//   docked <window>    an icon window was reparented into a container and mapped
//   undocked <window>  that icon left (destroyed, unmapped or reparented away)
// It ends on SIGTERM or SIGINT with status 0.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSystemTrayRequestDock = 0;
constexpr uint32_t kXembedEmbeddedNotify = 0;
constexpr uint32_t kXembedVersion = 0;
constexpr uint32_t kOrientationHorizontal = 0;
constexpr uint16_t kSlotSize = 24;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct Atoms {
  xcb_atom_t selection, manager, opcode, orientation, visual, xembed;
};

// How an icon left its container.
enum class Leave { kDestroyed, kUnmapped, kReparented };

struct Icon {
  xcb_window_t window;
  xcb_window_t container;
};

class TrayHost {
 public:
  TrayHost(xcb_connection_t* c, xcb_screen_t* screen, const Atoms& atoms)
      : c_(c), screen_(screen), atoms_(atoms) {}

  // True once this host owns the selection and has announced itself.
  bool Claim();
  // Handles one event from the server.
  void Handle(const xcb_generic_event_t* event);
  // Gives every docked icon back to the root window and closes the tray.
  void Release();
  bool lostSelection() const { return lostSelection_; }

 private:
  xcb_timestamp_t ServerTime();
  void Dock(xcb_window_t window);
  void Undock(size_t index, Leave how);
  void Layout();
  size_t Find(xcb_window_t window) const;
  void Report(const char* what, xcb_window_t window);

  xcb_connection_t* c_;
  xcb_screen_t* screen_;
  Atoms atoms_;
  xcb_window_t tray_ = XCB_NONE;
  std::vector<Icon> icons_;
  bool lostSelection_ = false;
};

xcb_atom_t Intern(xcb_connection_t* c, const std::string& name) {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

// Sends a 32-bit client message of `type` about `window` to `destination`.
void SendClientMessage(xcb_connection_t* c, xcb_window_t destination, xcb_window_t window,
                       xcb_atom_t type, const uint32_t (&data)[5], uint32_t eventMask) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  std::memcpy(message.data.data32, data, sizeof data);
  xcb_send_event(c, 0, destination, eventMask, reinterpret_cast<const char*>(&message));
}

xcb_timestamp_t TrayHost::ServerTime() {
  // ICCCM wants a real timestamp for the selection: a zero-length append
  // to a property yields a PropertyNotify that carries the server's time.
  xcb_change_property(c_, XCB_PROP_MODE_APPEND, tray_, atoms_.orientation, XCB_ATOM_CARDINAL,
                      32, 0, nullptr);
  xcb_flush(c_);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
    const XcbReply<xcb_generic_event_t> owned(event);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
      return reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
  }
  return XCB_CURRENT_TIME;
}

bool TrayHost::Claim() {
  XcbReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atoms_.selection), nullptr));
  if (!owner) return false;
  if (owner->owner != XCB_NONE) {
    std::fprintf(stderr, "tray_host: another notification area (window 0x%" PRIx32
                         ") owns the system-tray selection\n", owner->owner);
    return false;
  }
  tray_ = xcb_generate_id(c_);
  const uint32_t values[] = {screen_->white_pixel, 1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, tray_, screen_->root, 0, 0, kSlotSize, kSlotSize,
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c_, tray_);
  const xcb_timestamp_t time = ServerTime();

  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, tray_, atoms_.orientation, XCB_ATOM_CARDINAL,
                      32, 1, &kOrientationHorizontal);
  // Icons in the default visual match their containers, which have it too.
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, tray_, atoms_.visual, XCB_ATOM_VISUALID, 32, 1,
                      &screen_->root_visual);
  xcb_set_selection_owner(c_, tray_, atoms_.selection, time);
  owner.reset(
      xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atoms_.selection), nullptr));
  if (!owner || owner->owner != tray_) {
    std::fprintf(stderr, "tray_host: the server did not give us the system-tray selection\n");
    return false;
  }
  SendClientMessage(c_, screen_->root, screen_->root, atoms_.manager,
                    {time, atoms_.selection, tray_, 0, 0}, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  Report("manager", tray_);
  return true;
}

void TrayHost::Handle(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (message->type == atoms_.opcode && message->format == 32 &&
          message->data.data32[1] == kSystemTrayRequestDock)
        Dock(message->data.data32[2]);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (const size_t i = Find(destroy->window); i < icons_.size()) Undock(i, Leave::kDestroyed);
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
      if (const size_t i = Find(unmap->window); i < icons_.size()) Undock(i, Leave::kUnmapped);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      const size_t i = Find(reparent->window);
      if (i < icons_.size() && reparent->parent != icons_[i].container)
        Undock(i, Leave::kReparented);
      break;
    }
    case XCB_SELECTION_CLEAR:
      std::fprintf(stderr, "tray_host: another client took the system-tray selection\n");
      lostSelection_ = true;
      break;
    default:
      // Errors about icons that went away before we reached them are expected.
      break;
  }
}

void TrayHost::Dock(xcb_window_t window) {
  if (window == XCB_NONE || Find(window) < icons_.size()) return;
  const xcb_window_t container = xcb_generate_id(c_);
  const uint32_t background = screen_->white_pixel;
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, container, tray_, 0, 0, kSlotSize, kSlotSize, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                    &background);
  // Reparenting before listening keeps the implicit unmap of a mapped icon
  // from reading as the icon leaving; an error means the icon is gone.
  const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  XcbReply<xcb_generic_error_t> error(xcb_request_check(
      c_, xcb_reparent_window_checked(c_, window, container, 0, 0)));
  if (!error)
    error.reset(xcb_request_check(
        c_, xcb_change_window_attributes_checked(c_, window, XCB_CW_EVENT_MASK, &structure)));
  if (error) {
    xcb_destroy_window(c_, container);
    xcb_flush(c_);
    return;
  }
  // In the save-set, an icon survives this host and returns to the root.
  xcb_change_save_set(c_, XCB_SET_MODE_INSERT, window);
  const uint32_t size[] = {kSlotSize, kSlotSize};
  xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_map_window(c_, window);
  icons_.push_back({window, container});
  Layout();
  xcb_map_window(c_, container);
  SendClientMessage(c_, window, window, atoms_.xembed,
                    {XCB_CURRENT_TIME, kXembedEmbeddedNotify, 0, container, kXembedVersion},
                    XCB_EVENT_MASK_NO_EVENT);
  Report("docked", window);
}

void TrayHost::Undock(size_t index, Leave how) {
  const Icon icon = icons_[index];
  icons_.erase(icons_.begin() + static_cast<std::ptrdiff_t>(index));
  if (how != Leave::kDestroyed) {
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c_, icon.window, XCB_CW_EVENT_MASK, &none);
    xcb_change_save_set(c_, XCB_SET_MODE_DELETE, icon.window);
  }
  // An icon that unmapped itself goes back to the root before its
  // container is destroyed, which would destroy it too.
  if (how == Leave::kUnmapped) xcb_reparent_window(c_, icon.window, screen_->root, 0, 0);
  xcb_destroy_window(c_, icon.container);
  Layout();
  Report("undocked", icon.window);
}

void TrayHost::Layout() {
  for (size_t i = 0; i < icons_.size(); ++i) {
    const uint32_t x = static_cast<uint32_t>(i * kSlotSize);
    xcb_configure_window(c_, icons_[i].container, XCB_CONFIG_WINDOW_X, &x);
  }
  const uint32_t width = static_cast<uint32_t>(std::max<size_t>(1, icons_.size()) * kSlotSize);
  xcb_configure_window(c_, tray_, XCB_CONFIG_WINDOW_WIDTH, &width);
}

void TrayHost::Release() {
  for (const Icon& icon : icons_) {
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c_, icon.window, XCB_CW_EVENT_MASK, &none);
    xcb_reparent_window(c_, icon.window, screen_->root, 0, 0);
  }
  icons_.clear();
  if (tray_ != XCB_NONE) xcb_destroy_window(c_, tray_);
  xcb_flush(c_);
}

size_t TrayHost::Find(xcb_window_t window) const {
  size_t i = 0;
  while (i < icons_.size() && icons_[i].window != window) ++i;
  return i;
}

void TrayHost::Report(const char* what, xcb_window_t window) {
  // A round trip first: once a test reads the line, the server has done
  // everything the line reports.
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  std::printf("%s 0x%" PRIx32 "\n", what, window);
  std::fflush(stdout);
}

xcb_screen_t* ScreenOf(xcb_connection_t* c, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; it.rem && i < number; ++i) xcb_screen_next(&it);
  return it.rem ? it.data : nullptr;
}

// The signal file descriptor for SIGTERM and SIGINT, which are blocked; -1 on failure.
int TerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) return -1;
  return signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

int main() {
  const int signals = TerminationSignals();
  if (signals < 0) {
    std::perror("tray_host: signalfd");
    return 1;
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "tray_host: cannot connect to the X display \"%s\"\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    xcb_disconnect(c);
    return 1;
  }
  xcb_screen_t* screen = ScreenOf(c, screenNumber);
  const Atoms atoms{Intern(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)),
                    Intern(c, "MANAGER"),
                    Intern(c, "_NET_SYSTEM_TRAY_OPCODE"),
                    Intern(c, "_NET_SYSTEM_TRAY_ORIENTATION"),
                    Intern(c, "_NET_SYSTEM_TRAY_VISUAL"),
                    Intern(c, "_XEMBED")};
  TrayHost host(c, screen, atoms);
  if (!screen || !host.Claim()) {
    xcb_disconnect(c);
    return 1;
  }
  int status = 0;
  bool running = true;
  while (running) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      host.Handle(event);
      std::free(event);
    }
    if (xcb_connection_has_error(c)) {
      std::fprintf(stderr, "tray_host: the X connection broke\n");
      status = 1;
      break;
    }
    if (host.lostSelection()) {
      status = 1;
      break;
    }
    pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {signals, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("tray_host: poll");
      status = 1;
      break;
    }
    running = !(fds[1].revents & POLLIN);
  }
  host.Release();
  xcb_disconnect(c);
  close(signals);
  return status;
}
