// SPDX-License-Identifier: MIT
// Input-to-display latency: sends XTest clicks of the left button onto one or more targets in
// turn and times, for each release, how long until the target's window first reports damage
// inside its watched rectangle. Taking turns puts every target under the same load of the
// machine at the same moments; each target's window is made the active one for its turn, as a
// player's window is while they click it. Each round of turns goes through the targets in the
// next of their orders, so that no target always follows the same one, and every turn begins
// alike: pointer moved, window activated, a pause.
//
// Usage: latency COUNT PERIOD_US BLOCK MAX_MS FIRST_TURN TARGET...
//   TARGET is WINDOW:ROOT_X,ROOT_Y:SLOT_X,SLOT_Y,SLOT_W,SLOT_H (slot in window coordinates);
//   the targets take turns in blocks of BLOCK releases, every order of them in turn, starting
//   at turn FIRST_TURN of that sequence (a run that goes on where the last one stopped passes
//   the last one's next_turn). PERIOD_US is the time from one click to the next (0: as soon as
//   the last one showed). Stops once every target had COUNT releases, or after MAX_MS.
// Prints one line per release: "release <target> <n> <latency in µs>", or
// "release <target> <n> lost" when no damage came within a second, then
// "done sent=<n> lost=<n> elapsed_s=<s> next_turn=<n>".

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MaxTargets = 4 };
// After a turn changes: the focus, enter and hover repaints of both windows come and go.
static const double SettleAfterSwitch = 0.030;

typedef struct {
    Window window;
    int rootX, rootY;
    int x, y, w, h;
    Damage damage;
    long sent;
} Target;

static Target targets[MaxTargets];
static int targetCount = 0;
static int damageEvent = 0;

static Atom netActiveWindow = None;

// Every order of the targets, one after the other.
static int orders[24][MaxTargets];
static int orderCount = 0;

static void permute(int *order, int first, int n)
{
    if (first == n) {
        memcpy(orders[orderCount++], order, sizeof orders[0]);
        return;
    }
    for (int i = first; i < n; ++i) {
        int swap = order[first];
        order[first] = order[i];
        order[i] = swap;
        permute(order, first + 1, n);
        order[i] = order[first];
        order[first] = swap;
    }
}

static double monotonicNow(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void sleepUntil(double when)
{
    for (;;) {
        const double left = when - monotonicNow();
        if (left <= 0)
            return;
        struct timespec ts = { (time_t)left, (long)((left - (double)(time_t)left) * 1e9) };
        if (nanosleep(&ts, NULL) == 0)
            return;
    }
}

static long number(const char *text)
{
    char *end = NULL;
    errno = 0;
    const long value = strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0') {
        fprintf(stderr, "latency: bad number '%s'\n", text);
        exit(2);
    }
    return value;
}

static Window activeWindow(Display *dpy)
{
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = NULL;
    Window result = None;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), netActiveWindow, 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &after, &data)
            == Success
        && data && items == 1 && format == 32)
        result = (Window)((unsigned long *)data)[0];
    if (data)
        XFree(data);
    return result;
}

// Asks the window manager to activate the window and waits until it has.
static int activate(Display *dpy, Window window)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = netActiveWindow;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // source: a pager or other direct user action
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(dpy, False);
    const double deadline = monotonicNow() + 2.0;
    while (activeWindow(dpy) != window) {
        if (monotonicNow() >= deadline)
            return 0;
        sleepUntil(monotonicNow() + 0.001);
    }
    return 1;
}

// Reads what has arrived; true when some damage touched the slot of target t (-1: none).
static int slotDamaged(Display *dpy, int t)
{
    int hit = 0;
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != damageEvent + XDamageNotify || t < 0)
            continue;
        const XDamageNotifyEvent *d = (const XDamageNotifyEvent *)&ev;
        const Target *s = &targets[t];
        if (d->damage != s->damage)
            continue;
        const XRectangle *a = &d->area;
        if (a->x < s->x + s->w && s->x < a->x + a->width && a->y < s->y + s->h && s->y < a->y + a->height)
            hit = 1;
    }
    return hit;
}

static int waitForSlot(Display *dpy, int t, double deadline)
{
    for (;;) {
        if (slotDamaged(dpy, t))
            return 1;
        const double left = deadline - monotonicNow();
        if (left <= 0)
            return 0;
        struct pollfd pfd = { ConnectionNumber(dpy), POLLIN, 0 };
        poll(&pfd, 1, (int)(left * 1000.0) + 1);
    }
}

int main(int argc, char **argv)
{
    if (argc < 7 || argc - 6 > MaxTargets) {
        fprintf(stderr, "usage: latency COUNT PERIOD_US BLOCK MAX_MS FIRST_TURN WINDOW:RX,RY:SX,SY,SW,SH...\n");
        return 2;
    }
    const long count = number(argv[1]);
    const long periodUs = number(argv[2]);
    const long block = number(argv[3]);
    const long maxMs = number(argv[4]);
    const long firstTurn = number(argv[5]);
    if (count < 1 || periodUs < 0 || block < 1 || maxMs < 1 || firstTurn < 0) {
        fprintf(stderr, "latency: COUNT, BLOCK and MAX_MS must be positive, FIRST_TURN not negative\n");
        return 2;
    }
    for (int i = 6; i < argc; ++i) {
        Target *t = &targets[targetCount++];
        unsigned long window;
        char extra;
        if (sscanf(argv[i], "%lx:%d,%d:%d,%d,%d,%d%c", &window, &t->rootX, &t->rootY, &t->x, &t->y, &t->w, &t->h,
                   &extra) != 7
            || t->w < 1 || t->h < 1) {
            fprintf(stderr, "latency: bad target '%s'\n", argv[i]);
            return 2;
        }
        t->window = (Window)window;
    }

    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "latency: cannot open display\n");
        return 1;
    }
    int damageError, event, error, major, minor;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)
        || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        fprintf(stderr, "latency: the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    XDamageQueryVersion(dpy, &major, &minor);
    // Every drawing request reports its own rectangle, so a repaint elsewhere is told apart.
    for (int t = 0; t < targetCount; ++t)
        targets[t].damage = XDamageCreate(dpy, targets[t].window, XDamageReportRawRectangles);
    XSync(dpy, False);

    int order[MaxTargets] = { 0, 1, 2, 3 };
    permute(order, 0, targetCount);
    netActiveWindow = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    const double start = monotonicNow();
    const double end = start + (double)maxMs / 1000.0;
    double next = start;
    long sent = 0, lost = 0;
    long nextTurn = firstTurn;
    for (long i = 0;; ++i) {
        const long turn = firstTurn + i / block;
        const int t = orders[(turn / targetCount) % orderCount][turn % targetCount];
        Target *target = &targets[t];
        if (target->sent >= count) {
            int allDone = 1;
            for (int k = 0; k < targetCount; ++k)
                allDone &= targets[k].sent >= count;
            if (allDone)
                break;
            nextTurn = turn + 1; // the turns of a target that is done are passed over
            continue;
        }
        if (turn == nextTurn) {
            XTestFakeMotionEvent(dpy, DefaultScreen(dpy), target->rootX, target->rootY, CurrentTime);
            XSync(dpy, False);
            if (!activate(dpy, target->window)) {
                fprintf(stderr, "latency: the window manager did not activate 0x%lx\n", (unsigned long)target->window);
                return 1;
            }
            sleepUntil(monotonicNow() + SettleAfterSwitch);
            nextTurn = turn + 1;
            if (next < monotonicNow())
                next = monotonicNow();
        }
        sleepUntil(next);
        if (monotonicNow() >= end)
            break;
        next = monotonicNow() + (double)periodUs / 1e6;
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XSync(dpy, False);
        slotDamaged(dpy, -1); // a press changes no digit; whatever came before it is not this release's
        const double released = monotonicNow();
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        const int shown = waitForSlot(dpy, t, released + 1.0);
        const double seen = monotonicNow();
        ++target->sent;
        ++sent;
        if (shown) {
            printf("release %d %ld %.1f\n", t, target->sent, (seen - released) * 1e6);
        } else {
            ++lost;
            printf("release %d %ld lost\n", t, target->sent);
        }
    }
    printf("done sent=%ld lost=%ld elapsed_s=%.6f next_turn=%ld\n", sent, lost, monotonicNow() - start, nextTurn);
    fflush(stdout);
    XCloseDisplay(dpy);
    return 0;
}
