// SPDX-License-Identifier: MIT
// Starts a program and reports when its window was mapped and when its first complete frame
// was on screen, the CPU time it had used by then, and its peak resident memory a moment later.
//
// Usage: framewatch [-s SETTLE_MS] [-d DUMP.ppm] -c CLIENT_W,CLIENT_H [PIXEL...] -- PROGRAM [ARG...]
//   PIXEL is X,Y=RRGGBB in client-area coordinates; the client area is the bottom CLIENT_H rows
//   of the program's window (the menu bar sits above it). The frame counts as complete at the
//   first damage of the window after which every listed pixel has its colour; with no PIXEL,
//   at the first damage once the window is viewable.
// Prints: mapped_s=... frame_s=... cpu_s=... cpu_mapped_s=... hwm_kb=... rss_kb=... damages=...
//         pid=... window=0x...
// (seconds from fork; CPU time of the whole process) and leaves the program running until
// standard input closes or a line arrives, then ends it. -d writes the window's content, as
// it is SETTLE_MS after the frame, as a binary PPM.

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "XPixel.h"

enum { MaxPixels = 256 };

typedef struct {
    int x, y;
    unsigned long rgb;
} Pixel;

static Pixel pixels[MaxPixels];
static int pixelCount = 0;
static int clientW = 0, clientH = 0;

static double monotonicNow(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// CPU time of every thread of the process, those that have ended included.
static double cpuSeconds(pid_t pid)
{
    clockid_t clock;
    struct timespec ts;
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1.0;
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static long statusField(pid_t pid, const char *field)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(field);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, field, n) == 0 && line[n] == ':') {
            value = strtol(line + n + 1, NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

static int xErrors = 0;

static int countXError(Display *dpy, XErrorEvent *ev)
{
    (void)dpy;
    (void)ev;
    ++xErrors; // a grab of a window that is not viewable yet: the next damage tries again
    return 0;
}

// True when every listed pixel has its colour in the window's current content.
static int frameComplete(Display *dpy, Window window, const Visual *visual)
{
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    if (!XGetGeometry(dpy, window, &root, &x, &y, &w, &h, &border, &depth))
        return 0;
    if ((int)w < clientW || (int)h < clientH)
        return 0;
    const int top = (int)h - clientH;
    if (pixelCount == 0) {
        XWindowAttributes attrs;
        return XGetWindowAttributes(dpy, window, &attrs) && attrs.map_state == IsViewable;
    }
    int minX = clientW, minY = clientH, maxX = -1, maxY = -1;
    for (int i = 0; i < pixelCount; ++i) {
        if (pixels[i].x < minX) minX = pixels[i].x;
        if (pixels[i].y < minY) minY = pixels[i].y;
        if (pixels[i].x > maxX) maxX = pixels[i].x;
        if (pixels[i].y > maxY) maxY = pixels[i].y;
    }
    const int errorsBefore = xErrors;
    XImage *img = XGetImage(dpy, window, minX, top + minY, (unsigned)(maxX - minX + 1), (unsigned)(maxY - minY + 1),
                            AllPlanes, ZPixmap);
    XSync(dpy, False);
    if (!img || xErrors != errorsBefore) {
        if (img)
            XDestroyImage(img);
        return 0;
    }
    int complete = 1;
    for (int i = 0; i < pixelCount && complete; ++i)
        complete = toRgb(visual, XGetPixel(img, pixels[i].x - minX, pixels[i].y - minY)) == pixels[i].rgb;
    XDestroyImage(img);
    return complete;
}

static int dumpWindow(Display *dpy, Window window, const Visual *visual, const char *path)
{
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, window, &attrs))
        return 0;
    XImage *img = XGetImage(dpy, window, 0, 0, (unsigned)attrs.width, (unsigned)attrs.height, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    FILE *f = fopen(path, "wb");
    if (!f) {
        XDestroyImage(img);
        return 0;
    }
    fprintf(f, "P6\n%d %d\n255\n", attrs.width, attrs.height);
    for (int y = 0; y < attrs.height; ++y) {
        for (int x = 0; x < attrs.width; ++x) {
            const unsigned long rgb = toRgb(visual, XGetPixel(img, x, y));
            const unsigned char bytes[3] = { (unsigned char)(rgb >> 16), (unsigned char)(rgb >> 8), (unsigned char)rgb };
            fwrite(bytes, 1, 3, f);
        }
    }
    XDestroyImage(img);
    return fclose(f) == 0;
}

static void usage(void)
{
    fprintf(stderr, "usage: framewatch [-s SETTLE_MS] [-d DUMP.ppm] -c W,H [X,Y=RRGGBB...] -- PROGRAM [ARG...]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    long settleMs = 1000;
    const char *dumpPath = NULL;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "-s") == 0 && i + 1 < argc) {
            settleMs = strtol(argv[++i], NULL, 10);
        } else if (strcmp(argv[i], "-d") == 0 && i + 1 < argc) {
            dumpPath = argv[++i];
        } else if (strcmp(argv[i], "-c") == 0 && i + 1 < argc) {
            if (sscanf(argv[++i], "%d,%d", &clientW, &clientH) != 2 || clientW <= 0 || clientH <= 0)
                usage();
        } else {
            char extra;
            if (pixelCount == MaxPixels
                || sscanf(argv[i], "%d,%d=%lx%c", &pixels[pixelCount].x, &pixels[pixelCount].y,
                          &pixels[pixelCount].rgb, &extra) != 3)
                usage();
            ++pixelCount;
        }
    }
    if (i + 1 >= argc || clientW == 0)
        usage();
    char **program = argv + i + 1;
    for (int k = 0; k < pixelCount; ++k) {
        if (pixels[k].x < 0 || pixels[k].y < 0 || pixels[k].x >= clientW || pixels[k].y >= clientH)
            usage();
    }

    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "framewatch: cannot open display\n");
        return 1;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        fprintf(stderr, "framewatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(dpy, &major, &minor);
    XSetErrorHandler(countXError);
    const Visual *visual = DefaultVisual(dpy, DefaultScreen(dpy));
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = monotonicNow();
    const pid_t child = fork();
    if (child < 0) {
        perror("framewatch: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(dpy));
        execvp(program[0], program);
        perror("framewatch: exec");
        _exit(127);
    }

    Window window = None;
    Damage damage = None;
    double mappedAt = 0.0, frameAt = 0.0, cpuMapped = -1.0, cpuFrame = -1.0;
    long damages = 0;
    const double deadline = start + 30.0;
    while (frameAt == 0.0) {
        while (XPending(dpy) && frameAt == 0.0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            const double now = monotonicNow();
            if (ev.type == ReparentNotify && window == None && ev.xreparent.parent != DefaultRootWindow(dpy)) {
                // The window manager takes the program's window into its frame before mapping it.
                window = ev.xreparent.window;
                damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
            } else if (ev.type == MapNotify && !ev.xmap.override_redirect && mappedAt == 0.0) {
                mappedAt = now;
                cpuMapped = cpuSeconds(child);
                if (window == None) { // no window manager: the program's own window
                    window = ev.xmap.window;
                    damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
                    if (frameComplete(dpy, window, visual)) {
                        frameAt = now;
                        cpuFrame = cpuSeconds(child);
                    }
                }
            } else if (ev.type == damageEvent + XDamageNotify && damage != None
                       && ((XDamageNotifyEvent *)&ev)->damage == damage) {
                ++damages;
                XDamageSubtract(dpy, damage, None, None);
                if (mappedAt != 0.0 && frameComplete(dpy, window, visual)) {
                    // The pixels were there when the server answered the grab.
                    frameAt = monotonicNow();
                    cpuFrame = cpuSeconds(child);
                }
            }
        }
        if (frameAt != 0.0)
            break;
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "framewatch: %s ended before its first complete frame\n", program[0]);
            return 1;
        }
        if (monotonicNow() >= deadline) {
            fprintf(stderr, "framewatch: %s showed no complete frame in 30 s (mapped: %s, %ld damages)\n",
                    program[0], mappedAt != 0.0 ? "yes" : "no", damages);
            kill(child, SIGKILL);
            waitpid(child, NULL, 0);
            return 1;
        }
        struct pollfd pfd = { ConnectionNumber(dpy), POLLIN, 0 };
        poll(&pfd, 1, 20);
    }

    struct timespec settle = { settleMs / 1000, (settleMs % 1000) * 1000000L };
    while (nanosleep(&settle, &settle) != 0 && errno == EINTR) {
    }
    const long hwm = statusField(child, "VmHWM");
    const long rss = statusField(child, "VmRSS");
    if (dumpPath && !dumpWindow(dpy, window, visual, dumpPath)) {
        fprintf(stderr, "framewatch: cannot write %s\n", dumpPath);
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        return 1;
    }
    printf("mapped_s=%.6f frame_s=%.6f cpu_s=%.6f cpu_mapped_s=%.6f hwm_kb=%ld rss_kb=%ld damages=%ld pid=%d "
           "window=0x%lx\n",
           mappedAt - start, frameAt - start, cpuFrame, cpuMapped, hwm, rss, damages, (int)child,
           (unsigned long)window);
    fflush(stdout);

    char line[64];
    if (!fgets(line, sizeof line, stdin)) {
        // standard input closed: end the program now
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(dpy);
    return 0;
}
