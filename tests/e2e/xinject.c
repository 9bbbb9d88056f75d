// SPDX-License-Identifier: MIT
// Real input through XTest and screen watching for the end-to-end tests, over one X connection.
//
// Usage: xinject COMMAND... where the commands run in order:
//   move X Y                       pointer to root position X,Y
//   press B | release B            press or release mouse button B, returning once the server
//                                  has delivered it
//   click B COUNT MAXMS GAPUS      COUNT clicks of button B, stopping early after MAXMS ms
//                                  (0: no limit), pausing GAPUS us after each (0: none); the
//                                  next click goes out only when the server has delivered all
//                                  but a few of the earlier releases
//   ack WINDOW                     from now on, a click is confirmed only when the client of
//                                  WINDOW has answered a ping sent after its delivery (0: off)
//   sleep MS
//   close WINDOW                   ask the window manager to close WINDOW (_NET_CLOSE_WINDOW)
//   recross                        grab the pointer to the root window and release it: the window
//                                  under the pointer gets a LeaveNotify and then an EnterNotify at
//                                  the pointer's position, with no motion in between
//   now                            print the monotonic clock
//   wait                           block until a line arrives on standard input, so that a
//                                  caller can start the next command without a process start-up
//   watch MS PROBE...               for MS ms, print the watched values whenever one changes;
//                                  PROBE is p:X,Y (pixel colour) or r:X,Y,W,H (region checksum);
//                                  takes every remaining argument
// Times are CLOCK_MONOTONIC seconds, the clock of Python's time.monotonic().
//
// XSync after a fake button event returns once the server has queued the input, which may be
// long before any client sees it. The injector therefore listens to the XI2 raw button events
// on its own connection: the server emits them while it processes the queued input for
// delivery, so a raw release coming back means the release has gone out to the window.

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "XPixel.h"

static volatile sig_atomic_t stopRequested = 0;

static void onSignal(int sig)
{
    (void)sig;
    stopRequested = 1;
}

static double monotonicNow(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void sleepMicros(long us)
{
    struct timespec ts = { us / 1000000, (us % 1000000) * 1000 };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR && !stopRequested) {
    }
}

static long parseLong(const char *text, const char *what)
{
    char *end = NULL;
    errno = 0;
    long value = strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0') {
        fprintf(stderr, "xinject: bad %s: '%s'\n", what, text);
        exit(2);
    }
    return value;
}

static int needArgs(int argc, int i, int count, const char *cmd)
{
    if (i + count >= argc) {
        fprintf(stderr, "xinject: %s needs %d argument(s)\n", cmd, count);
        exit(2);
    }
    return 1;
}

static unsigned int checkedButton(long b)
{
    if (b < 1 || b > 9) {
        fprintf(stderr, "xinject: button %ld out of range\n", b);
        exit(2);
    }
    return (unsigned int)b;
}

// At most this many clicks are unconfirmed at any moment: enough to keep the pipeline busy,
// few enough that neither the server nor the program builds up a backlog.
enum { MaxClicksInFlight = 16 };
// A confirmation that takes longer than this means input is frozen (a synchronous grab, say).
static const double DeliveryTimeout = 3.0;
// Marks the pings this injector sends, so that other ping replies on the root are not counted.
static const long PingTag = 0x7a6e6472;

static int xiOpcode = -1;
static Atom wmProtocols = None, netWmPing = None;
static Window ackWindow = None;

typedef struct {
    long presses[10];
    long releases[10];
    double lastRelease;
    long pingsAnswered; // replies to the pings of the running click command
    double lastAnswer;
} Seen;

static Seen seen;

// Selected on the first button command only, so that a watcher's connection never fills up
// with events it does not read.
static void selectInput(Display *dpy)
{
    if (xiOpcode >= 0)
        return;
    int event, error;
    if (!XQueryExtension(dpy, "XInputExtension", &xiOpcode, &event, &error)) {
        fprintf(stderr, "xinject: the X server has no XInput extension\n");
        exit(1);
    }
    int major = 2, minor = 2;
    if (XIQueryVersion(dpy, &major, &minor) != Success || major < 2) {
        fprintf(stderr, "xinject: the X server has no XInput 2\n");
        exit(1);
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)];
    memset(bits, 0, sizeof bits);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    // Master devices only: the slave that produced an event reports it too, and would count twice.
    XIEventMask mask = { XIAllMasterDevices, (int)sizeof bits, bits };
    XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
    // Ping replies go to the root window for its structure-notify listeners.
    XSelectInput(dpy, DefaultRootWindow(dpy), StructureNotifyMask);
    wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    netWmPing = XInternAtom(dpy, "_NET_WM_PING", False);
    XSync(dpy, False);
}

static void takeEvents(Display *dpy)
{
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == wmProtocols && ev.xclient.format == 32
            && (Atom)ev.xclient.data.l[0] == netWmPing && ev.xclient.data.l[4] == PingTag) {
            if (ev.xclient.data.l[3] + 1 > seen.pingsAnswered) {
                seen.pingsAnswered = ev.xclient.data.l[3] + 1;
                seen.lastAnswer = monotonicNow();
            }
            continue;
        }
        XGenericEventCookie *cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode || !XGetEventData(dpy, cookie))
            continue;
        if (cookie->evtype == XI_RawButtonPress || cookie->evtype == XI_RawButtonRelease) {
            const XIRawEvent *re = (const XIRawEvent *)cookie->data;
            if (re->detail >= 1 && re->detail <= 9) {
                if (cookie->evtype == XI_RawButtonPress) {
                    ++seen.presses[re->detail];
                } else {
                    ++seen.releases[re->detail];
                    seen.lastRelease = monotonicNow();
                }
            }
        }
        XFreeEventData(dpy, cookie);
    }
}

// Waits for more events until the deadline; returns 0 once it has passed.
static int waitEvents(Display *dpy, double deadline)
{
    // XFlush reads whatever has arrived into Xlib's queue, where poll cannot see it: a reply
    // read that way would otherwise wait for the next event, or for the deadline.
    if (XQLength(dpy) > 0) {
        takeEvents(dpy);
        return 1;
    }
    const double left = deadline - monotonicNow();
    if (left <= 0.0)
        return 0;
    struct pollfd pfd = { ConnectionNumber(dpy), POLLIN, 0 };
    poll(&pfd, 1, (int)(left * 1000.0) + 1);
    takeEvents(dpy);
    return 1;
}

// A client answers a ping only once it has read every event the server gave it before.
static void sendPing(Display *dpy, long index)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = ackWindow;
    ev.xclient.message_type = wmProtocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)netWmPing;
    ev.xclient.data.l[1] = CurrentTime; // the client takes this as its latest server time
    ev.xclient.data.l[2] = (long)ackWindow;
    ev.xclient.data.l[3] = index;
    ev.xclient.data.l[4] = PingTag;
    XSendEvent(dpy, ackWindow, False, NoEventMask, &ev);
}

static void doButton(Display *dpy, unsigned int button, Bool press)
{
    selectInput(dpy);
    takeEvents(dpy);
    const long *counter = press ? &seen.presses[button] : &seen.releases[button];
    const long target = *counter + 1;
    XTestFakeButtonEvent(dpy, button, press, CurrentTime);
    XFlush(dpy);
    const double deadline = monotonicNow() + DeliveryTimeout;
    while (*counter < target && waitEvents(dpy, deadline)) {
    }
    if (*counter < target) {
        fprintf(stderr, "xinject: the %s of button %u was not delivered within %.0f s\n",
                press ? "press" : "release", button, DeliveryTimeout);
        exit(3);
    }
}

// A click counts as delivered when its raw release comes back, and, with an ack window set,
// as confirmed when that window's client has answered a ping sent after the delivery.
static void doClicks(Display *dpy, unsigned int button, long count, long maxMs, long gapUs)
{
    selectInput(dpy);
    takeEvents(dpy);
    const long base = seen.releases[button];
    const double start = monotonicNow();
    const double limit = maxMs > 0 ? start + (double)maxMs / 1000.0 : 0.0;
    long sent = 0, pinged = 0, lastProgress = -1;
    double deadline = start + DeliveryTimeout;
    int stalled = 0;
    seen.lastRelease = seen.lastAnswer = start;
    seen.pingsAnswered = 0;
    for (;;) {
        takeEvents(dpy);
        const long delivered = seen.releases[button] - base;
        if (ackWindow != None) {
            while (pinged < delivered)
                sendPing(dpy, pinged++);
            XFlush(dpy);
        }
        const long confirmed = ackWindow != None ? seen.pingsAnswered : delivered;
        if (delivered + confirmed != lastProgress) {
            lastProgress = delivered + confirmed;
            deadline = monotonicNow() + DeliveryTimeout;
        }
        const int sending = sent < count && !stopRequested && !(limit > 0.0 && monotonicNow() >= limit);
        if (!sending && (confirmed >= sent || stopRequested))
            break;
        if (sending && sent - confirmed < MaxClicksInFlight) {
            XTestFakeButtonEvent(dpy, button, True, CurrentTime);
            XTestFakeButtonEvent(dpy, button, False, CurrentTime);
            XFlush(dpy);
            ++sent;
            if (gapUs > 0)
                sleepMicros(gapUs);
            continue;
        }
        if (!waitEvents(dpy, sending && limit > 0.0 && limit < deadline ? limit : deadline)
            && monotonicNow() >= deadline) {
            stalled = 1;
            break;
        }
    }
    const long delivered = seen.releases[button] - base;
    const long confirmed = ackWindow != None ? seen.pingsAnswered : delivered;
    const double last = ackWindow != None ? seen.lastAnswer : seen.lastRelease;
    const double elapsed = last - start;
    printf("clicks button=%u sent=%ld delivered=%ld confirmed=%ld stalled=%d start=%.6f "
           "delivered_last=%.6f last=%.6f end=%.6f elapsed=%.6f rate=%.1f\n",
           button, sent, delivered, confirmed, stalled, start, seen.lastRelease, last,
           monotonicNow(), elapsed, elapsed > 0.0 ? (double)confirmed / elapsed : 0.0);
    fflush(stdout);
}

static void doRecross(Display *dpy)
{
    const int status = XGrabPointer(dpy, DefaultRootWindow(dpy), False, 0, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (status != GrabSuccess) {
        fprintf(stderr, "xinject: cannot grab the pointer (status %d)\n", status);
        exit(1);
    }
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
}

static void doClose(Display *dpy, Window window)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_CLOSE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = 2; // source: a pager or other direct user action
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(dpy, False);
    printf("close window=0x%lx time=%.6f\n", (unsigned long)window, monotonicNow());
    fflush(stdout);
}

enum { MaxProbes = 64 };

typedef struct {
    int isRegion;
    int x, y, w, h;
    unsigned long value;
} Probe;

static unsigned long sample(Display *dpy, Window root, const Visual *visual, const Probe *s)
{
    XImage *img = XGetImage(dpy, root, s->x, s->y, (unsigned)s->w, (unsigned)s->h, AllPlanes, ZPixmap);
    if (!img)
        return 0xfffffffful;
    unsigned long result;
    if (!s->isRegion) {
        result = toRgb(visual, XGetPixel(img, 0, 0));
    } else {
        uint32_t hash = 2166136261u; // FNV-1a over the RGB values
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                const unsigned long rgb = toRgb(visual, XGetPixel(img, x, y));
                for (int k = 0; k < 3; ++k) {
                    hash ^= (uint32_t)((rgb >> (8 * k)) & 0xff);
                    hash *= 16777619u;
                }
            }
        }
        result = hash;
    }
    XDestroyImage(img);
    return result;
}

static void parseProbe(const char *text, Probe *s)
{
    memset(s, 0, sizeof *s);
    char extra;
    if (sscanf(text, "p:%d,%d%c", &s->x, &s->y, &extra) == 2) {
        s->w = s->h = 1;
    } else if (sscanf(text, "r:%d,%d,%d,%d%c", &s->x, &s->y, &s->w, &s->h, &extra) == 4
               && s->w > 0 && s->h > 0) {
        s->isRegion = 1;
    } else {
        fprintf(stderr, "xinject: bad watch probe '%s'\n", text);
        exit(2);
    }
}

static void printValues(double t, const Probe *probes, int n)
{
    printf("%.6f", t);
    for (int i = 0; i < n; ++i)
        printf(probes[i].isRegion ? " %08lx" : " %06lx", probes[i].value);
    printf("\n");
    fflush(stdout);
}

// All pixels come from one request: the server runs no other client's request in the middle of
// it, so a sample never holds half of a repaint. Sampled row by row, the watcher once read the
// upper bars of a 7 and the lower bars of the 6 that replaced it, a 3 the program never showed.
static void samplePixels(Display *dpy, Window root, const Visual *visual, Probe *probes, int n)
{
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    for (int i = 0; i < n; ++i) {
        if (probes[i].isRegion)
            continue;
        if (maxX < minX) {
            minX = maxX = probes[i].x;
            minY = maxY = probes[i].y;
        }
        minX = probes[i].x < minX ? probes[i].x : minX;
        maxX = probes[i].x > maxX ? probes[i].x : maxX;
        minY = probes[i].y < minY ? probes[i].y : minY;
        maxY = probes[i].y > maxY ? probes[i].y : maxY;
    }
    if (maxX < minX)
        return;
    XImage *img = XGetImage(dpy, root, minX, minY, (unsigned)(maxX - minX + 1), (unsigned)(maxY - minY + 1),
                            AllPlanes, ZPixmap);
    for (int i = 0; i < n; ++i) {
        if (!probes[i].isRegion)
            probes[i].value = img ? toRgb(visual, XGetPixel(img, probes[i].x - minX, probes[i].y - minY)) : 0xfffffffful;
    }
    if (img)
        XDestroyImage(img);
}

static void doWatch(Display *dpy, long ms, char **probeTexts, int n)
{
    if (n < 1 || n > MaxProbes) {
        fprintf(stderr, "xinject: watch takes 1 to %d probes\n", MaxProbes);
        exit(2);
    }
    Probe probes[MaxProbes];
    for (int i = 0; i < n; ++i)
        parseProbe(probeTexts[i], &probes[i]);
    const Window root = DefaultRootWindow(dpy);
    const Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
    const double end = monotonicNow() + (double)ms / 1000.0;
    unsigned long previous[MaxProbes];
    int first = 1;
    while (!stopRequested && monotonicNow() < end) {
        const double t = monotonicNow();
        for (int i = 0; i < n; ++i)
            previous[i] = probes[i].value;
        samplePixels(dpy, root, visual, probes, n);
        for (int i = 0; i < n; ++i) {
            if (probes[i].isRegion)
                probes[i].value = sample(dpy, root, visual, &probes[i]);
        }
        int changed = first;
        for (int i = 0; i < n; ++i)
            changed |= previous[i] != probes[i].value;
        if (changed)
            printValues(t, probes, n);
        first = 0;
        sleepMicros(2000);
    }
}

static int ignoreXError(Display *dpy, XErrorEvent *ev)
{
    // A window that vanished between two samples is not fatal to a watcher.
    char text[128];
    XGetErrorText(dpy, ev->error_code, text, sizeof text);
    fprintf(stderr, "xinject: X error: %s\n", text);
    return 0;
}

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xinject: cannot open display\n");
        return 1;
    }
    int evBase, errBase, major, minor;
    if (!XTestQueryExtension(dpy, &evBase, &errBase, &major, &minor)) {
        fprintf(stderr, "xinject: the X server has no XTEST extension\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);

    for (int i = 1; i < argc && !stopRequested; ++i) {
        const char *cmd = argv[i];
        if (strcmp(cmd, "move") == 0 && needArgs(argc, i, 2, cmd)) {
            const int x = (int)parseLong(argv[i + 1], "x");
            const int y = (int)parseLong(argv[i + 2], "y");
            XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
            XSync(dpy, False);
            i += 2;
        } else if ((strcmp(cmd, "press") == 0 || strcmp(cmd, "release") == 0) && needArgs(argc, i, 1, cmd)) {
            doButton(dpy, checkedButton(parseLong(argv[i + 1], "button")), cmd[0] == 'p');
            i += 1;
        } else if (strcmp(cmd, "click") == 0 && needArgs(argc, i, 4, cmd)) {
            const unsigned int b = checkedButton(parseLong(argv[i + 1], "button"));
            doClicks(dpy, b, parseLong(argv[i + 2], "count"), parseLong(argv[i + 3], "max ms"),
                     parseLong(argv[i + 4], "gap us"));
            i += 4;
        } else if (strcmp(cmd, "ack") == 0 && needArgs(argc, i, 1, cmd)) {
            ackWindow = (Window)parseLong(argv[i + 1], "window");
            i += 1;
        } else if (strcmp(cmd, "sleep") == 0 && needArgs(argc, i, 1, cmd)) {
            sleepMicros(parseLong(argv[i + 1], "ms") * 1000);
            i += 1;
        } else if (strcmp(cmd, "close") == 0 && needArgs(argc, i, 1, cmd)) {
            doClose(dpy, (Window)parseLong(argv[i + 1], "window"));
            i += 1;
        } else if (strcmp(cmd, "recross") == 0) {
            doRecross(dpy);
        } else if (strcmp(cmd, "wait") == 0) {
            char line[256];
            if (!fgets(line, sizeof line, stdin))
                return 0; // the caller went away: nothing more to do
        } else if (strcmp(cmd, "now") == 0) {
            printf("now %.6f\n", monotonicNow());
        } else if (strcmp(cmd, "watch") == 0 && needArgs(argc, i, 2, cmd)) {
            doWatch(dpy, parseLong(argv[i + 1], "ms"), argv + i + 2, argc - i - 2);
            i = argc;
        } else {
            fprintf(stderr, "xinject: unknown command '%s'\n", cmd);
            return 2;
        }
    }
    XCloseDisplay(dpy);
    return 0;
}
