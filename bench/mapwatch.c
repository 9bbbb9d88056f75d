// SPDX-License-Identifier: MIT
// Starts a program and reports how long it took until its first top-level window was mapped,
// and its peak resident memory a moment later.
//
// Usage: mapwatch SETTLE_MS PROGRAM [ARG...]
// Prints: mapped_s=<seconds from fork to MapNotify> hwm_kb=<VmHWM> rss_kb=<VmRSS> pid=<pid>
// and leaves the program running until standard input closes or a line arrives, then ends it.

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double monotonicNow(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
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

// Waits for a MapNotify on the root window for a window that is not override-redirect:
// with a reparenting window manager that is the frame, mapped once the client asked for it.
static int waitForMap(Display *dpy, pid_t child, double deadline)
{
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && !ev.xmap.override_redirect)
                return 1;
        }
        if (waitpid(child, NULL, WNOHANG) == child)
            return 0;
        const double left = deadline - monotonicNow();
        if (left <= 0)
            return 0;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval tv = { 0, 20000 };
        select(fd + 1, &set, NULL, NULL, &tv);
    }
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: mapwatch SETTLE_MS PROGRAM [ARG...]\n");
        return 2;
    }
    const long settleMs = strtol(argv[1], NULL, 10);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "mapwatch: cannot open display\n");
        return 1;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = monotonicNow();
    const pid_t child = fork();
    if (child < 0) {
        perror("mapwatch: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[2], argv + 2);
        perror("mapwatch: exec");
        _exit(127);
    }
    const int mapped = waitForMap(dpy, child, start + 30.0);
    const double mappedAt = monotonicNow();
    int status = 0;
    if (!mapped) {
        fprintf(stderr, "mapwatch: %s mapped no window\n", argv[2]);
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return 1;
    }
    struct timespec settle = { settleMs / 1000, (settleMs % 1000) * 1000000L };
    while (nanosleep(&settle, &settle) != 0 && errno == EINTR) {
    }
    printf("mapped_s=%.6f hwm_kb=%ld rss_kb=%ld pid=%d\n", mappedAt - start, statusField(child, "VmHWM"),
           statusField(child, "VmRSS"), (int)child);
    fflush(stdout);

    char line[64];
    if (!fgets(line, sizeof line, stdin)) {
        // standard input closed: end the program now
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(dpy);
    return 0;
}
