// A plain X client beside Qt's connection, for asking the server what it
// really shows and for playing an icon that Qt would not.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kvx::test {

class XClient {
 public:
  XClient() : c_(xcb_connect(nullptr, &screenNumber_)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; it.rem && i < screenNumber_; ++i) xcb_screen_next(&it);
    if (!xcb_connection_has_error(c_) && it.rem) root_ = it.data->root;
  }
  ~XClient() { xcb_disconnect(c_); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return root_ != XCB_NONE; }
  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const { return root_; }

  // The parent of `window`; XCB_NONE when the window does not exist.
  xcb_window_t Parent(xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
    return tree ? tree->parent : XCB_NONE;
  }
  // The left edge of `window` within its parent; -1 when the window does not exist.
  int Left(xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    return geometry ? geometry->x : -1;
  }
  // True when `window` and every window above it are mapped.
  bool Viewable(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        c_, xcb_get_window_attributes(c_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  // The owner of the screen's system-tray selection; XCB_NONE when nobody owns it.
  xcb_window_t TrayWindow() {
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        c_, xcb_get_selection_owner(c_, Atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber_))),
        nullptr));
    return owner ? owner->owner : XCB_NONE;
  }
  // True when `window` is on screen inside a container of the tray window.
  bool DockedVisibly(xcb_window_t window) {
    const xcb_window_t tray = TrayWindow();
    return tray != XCB_NONE && Viewable(window) && Parent(Parent(window)) == tray;
  }
  // True when `window` was sent XEmbed's EMBEDDED_NOTIFY naming its parent as the embedder.
  bool ToldItIsEmbedded(xcb_window_t window) {
    const xcb_atom_t xembed = Atom("_XEMBED");
    const xcb_window_t parent = Parent(window);  // a round trip: what was sent has arrived
    bool told = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      const Reply<xcb_generic_event_t> owned(event);
      if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      told = told || (message->window == window && message->type == xembed &&
                      message->data.data32[1] == 0 && message->data.data32[3] == parent);
    }
    return told;
  }
  // A new unmapped 16 × 16 top-level window of this client.
  xcb_window_t CreateIconWindow() {
    const xcb_window_t window = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c_);
    return window;
  }
  // Asks the tray window to dock `window`; false when there is no tray.
  bool RequestDock(xcb_window_t window) {
    const xcb_window_t tray = TrayWindow();
    if (tray == XCB_NONE) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = tray;
    message.type = Atom("_NET_SYSTEM_TRAY_OPCODE");
    message.data.data32[1] = 0;  // SYSTEM_TRAY_REQUEST_DOCK
    message.data.data32[2] = window;
    xcb_send_event(c_, 0, tray, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c_);
    return true;
  }

 private:
  struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
  };
  template <typename T>
  using Reply = std::unique_ptr<T, FreeDeleter>;

  xcb_atom_t Atom(const std::string& name) {
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return atom ? atom->atom : XCB_NONE;
  }

  int screenNumber_ = 0;
  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
};

}  // namespace kvx::test
