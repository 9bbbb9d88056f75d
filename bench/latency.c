// SPDX-License-Identifier: MIT
// Input-to-display latency: sends XTest clicks of the left button at a root position and times,
// for each release, how long until the window first reports damage inside a watched rectangle.
//
// Usage: latency WINDOW ROOT_X ROOT_Y SLOT_X SLOT_Y SLOT_W SLOT_H COUNT PERIOD_US MAX_MS
//   SLOT_* is in window coordinates. PERIOD_US 0 sends the next click as soon as the last one
//   showed; otherwise clicks start every PERIOD_US. Stops after COUNT releases or MAX_MS.
// Prints one line per release: "release <n> <latency in µs>", or "release <n> lost" when no
// damage came within a second, then "done sent=<n> lost=<n> elapsed_s=<s>".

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

static int damageEvent = 0;
static Damage damage = None;
static int slotX, slotY, slotW, slotH;

// Reads what has arrived; true when some damage touched the slot.
static int slotDamaged(Display *dpy)
{
    int hit = 0;
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != damageEvent + XDamageNotify)
            continue;
        const XDamageNotifyEvent *d = (const XDamageNotifyEvent *)&ev;
        if (d->damage != damage)
            continue;
        const XRectangle *a = &d->area;
        if (a->x < slotX + slotW && slotX < a->x + a->width && a->y < slotY + slotH && slotY < a->y + a->height)
            hit = 1;
    }
    return hit;
}

static int waitForSlot(Display *dpy, double deadline)
{
    for (;;) {
        if (slotDamaged(dpy))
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
    if (argc != 11) {
        fprintf(stderr, "usage: latency WINDOW ROOT_X ROOT_Y SLOT_X SLOT_Y SLOT_W SLOT_H COUNT PERIOD_US MAX_MS\n");
        return 2;
    }
    const Window window = (Window)number(argv[1]);
    const int rootX = (int)number(argv[2]), rootY = (int)number(argv[3]);
    slotX = (int)number(argv[4]), slotY = (int)number(argv[5]);
    slotW = (int)number(argv[6]), slotH = (int)number(argv[7]);
    const long count = number(argv[8]);
    const long periodUs = number(argv[9]);
    const long maxMs = number(argv[10]);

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
    damage = XDamageCreate(dpy, window, XDamageReportRawRectangles);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rootX, rootY, CurrentTime);
    XSync(dpy, False);
    sleepUntil(monotonicNow() + 0.1); // the hover repaint of the button
    slotDamaged(dpy);

    const double start = monotonicNow();
    const double end = start + (double)maxMs / 1000.0;
    long sent = 0, lost = 0;
    while (sent < count && monotonicNow() < end) {
        if (periodUs > 0)
            sleepUntil(start + (double)sent * (double)periodUs / 1e6);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XSync(dpy, False);
        slotDamaged(dpy); // a press changes no digit; whatever came before it is not this release's
        const double released = monotonicNow();
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        const int shown = waitForSlot(dpy, released + 1.0);
        const double seen = monotonicNow();
        ++sent;
        if (shown) {
            printf("release %ld %.1f\n", sent, (seen - released) * 1e6);
        } else {
            ++lost;
            printf("release %ld lost\n", sent);
        }
    }
    printf("done sent=%ld lost=%ld elapsed_s=%.6f\n", sent, lost, monotonicNow() - start);
    fflush(stdout);
    XCloseDisplay(dpy);
    return 0;
}
