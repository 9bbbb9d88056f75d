// SPDX-License-Identifier: MIT
// How late the last tick's 00 reaches the screen: from the timer event of the game clock's last
// tick to the X server's first damage report on the T2 slot of the main window, in games that
// set a new record, so that the name prompt opens.
// Runs on the xcb platform; the damage is read on a connection of its own in a second thread.
//
// Usage: zndr_bench_endgame ROUNDS
// Prints "round=<n> late_ms=<00 on screen> painted_ms=<T2 painted> prompt_ms=<prompt shown>", each
// after the tick.
#include "BenchHome.h"
#include "ClickButton.h"
#include "Form1.h"
#include "IntervalTimer.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

namespace {
double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Times of the damage reports that touch one rectangle of one window.
class DamageWatch
{
public:
    DamageWatch(unsigned long window, QRect slot)
        : m_slot(slot)
    {
        m_dpy = XOpenDisplay(nullptr);
        int error = 0;
        if (!m_dpy || !XDamageQueryExtension(m_dpy, &m_event, &error)) {
            std::fprintf(stderr, "endgame: no display or no DAMAGE\n");
            std::exit(1);
        }
        XDamageCreate(m_dpy, window, XDamageReportRawRectangles);
        XSync(m_dpy, False);
        m_thread = std::thread([this] { run(); });
    }
    ~DamageWatch()
    {
        m_stop = true;
        m_thread.join();
        XCloseDisplay(m_dpy);
    }
    // The first report at or after the given time; 0 when none came.
    double firstAfter(double t)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (double seen : m_times) {
            if (seen >= t)
                return seen;
        }
        return 0;
    }

private:
    void run()
    {
        while (!m_stop) {
            pollfd pfd{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&pfd, 1, 50);
            while (XPending(m_dpy)) {
                XEvent ev;
                XNextEvent(m_dpy, &ev);
                const double t = now();
                if (ev.type != m_event + XDamageNotify)
                    continue;
                const XRectangle &a = reinterpret_cast<XDamageNotifyEvent *>(&ev)->area;
                if (QRect(a.x, a.y, a.width, a.height).intersects(m_slot)) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_times.push_back(t);
                }
            }
        }
    }

    Display *m_dpy = nullptr;
    int m_event = 0;
    QRect m_slot;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<double> m_times;
};

class EndWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The game clock's QTimer is the only one here that runs at one second.
        if (event->type() == QEvent::Timer && tickAt == 0) {
            if (auto *timer = qobject_cast<QTimer *>(watched); timer && timer->interval() == 1000)
                tickAt = now();
        }
        if (event->type() == QEvent::EnabledChange && watched == button && !button->isEnabled())
            endedAt = now();
        if (event->type() == QEvent::Paint && watched == slot && tickAt > 0 && paintedAt == 0)
            paintedAt = now();
        if (event->type() == QEvent::Show && qobject_cast<QInputDialog *>(watched)) {
            promptAt = now();
            // Closed a little later, as a player would: the game then goes on to its end.
            auto *prompt = static_cast<QInputDialog *>(watched);
            QTimer::singleShot(150, prompt, [prompt] { prompt->reject(); });
        }
        return false;
    }
    QWidget *button = nullptr;
    QWidget *slot = nullptr;
    double tickAt = 0;
    double endedAt = 0;
    double paintedAt = 0;
    double promptAt = 0;
};
}

int main(int argc, char *argv[])
{
    // Nothing stored: every game here sets a new record, so every one opens the name prompt.
    QTemporaryDir home;
    if (!preparePrivateHome(home, "[Zandor]\n"))
        return 1;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 60;

    Form1 form;
    form.endProgram = [] {};
    form.Form_Load();
    form.show();

    EndWatch watch;
    watch.button = form.Command1;
    watch.slot = form.T2;
    app.installEventFilter(&watch);
    std::unique_ptr<DamageWatch> damage;

    int round = 0;
    // Each round: the state of a game at 01 with a count above the stored record, then the last tick.
    auto nextRound = [&] {
        form.digits().ShowDigit(form.T1, 0);
        form.digits().ShowDigit(form.T2, 1);
        form.Command1->setEnabled(true);
        form.GameSeconds.reset();
        for (int i = 0; i < 9; ++i)
            form.GameSeconds.addOne();
        form.ClickCount.reset();
        for (int i = 0; i <= round + 1; ++i)
            form.ClickCount.addOne();
        watch.tickAt = watch.endedAt = watch.promptAt = watch.paintedAt = 0;
        form.Timer1->setInterval(1000);
    };
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form.Timer1->isRunning() || watch.endedAt == 0)
            return;
        // The prompt has closed and the game has ended; give the last damage time to arrive.
        const double tick = watch.tickAt;
        const double shown = damage->firstAfter(tick);
        ++round;
        std::printf("round=%d late_ms=%.3f painted_ms=%.3f prompt_ms=%.3f\n", round,
                    shown > 0 ? (shown - tick) * 1000 : -1.0, (watch.paintedAt - tick) * 1000,
                    (watch.promptAt - tick) * 1000);
        std::fflush(stdout);
        if (round >= rounds) {
            QCoreApplication::exit(0);
            return;
        }
        nextRound();
    });
    QTimer::singleShot(1000, Qt::PreciseTimer, [&] {
        const QPoint at = form.T2->mapTo(&form, QPoint(0, 0));
        damage = std::make_unique<DamageWatch>(form.winId(), QRect(at, form.T2->size()));
        nextRound();
        poll.start();
    });
    const int status = app.exec();
    damage.reset();
    return status;
}
