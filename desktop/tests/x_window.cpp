// Test helper for windows on the test display, where no window manager runs:
//
//   x_window close <window id>   asks the window to close, as a close button would (WM_DELETE_WINDOW)
//   x_window click <window id>   clicks the middle of the window with the primary button, as a user
//                                does (through XTest, so the page sees a real user gesture)

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void close_window(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

bool click_window(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes))
    return false;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2, &x,
                        &y, &child);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, True, 50);
  XTestFakeButtonEvent(display, 1, False, 50);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "click") != 0)) {
    std::fprintf(stderr, "usage: x_window close|click <window id>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_window: cannot open the display\n");
    return 1;
  }
  Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  bool done = true;
  if (std::strcmp(argv[1], "close") == 0)
    close_window(display, window);
  else
    done = click_window(display, window);
  XFlush(display);
  XCloseDisplay(display);
  return done ? 0 : 1;
}
