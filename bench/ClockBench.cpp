// SPDX-License-Identifier: MIT
// Times whole games on the game's own clock: start command to Command1 enabled (countdown),
// Command1 enabled to disabled (play), taken from the button's own EnabledChange events.
#include "BenchHome.h"
#include "ClickButton.h"
#include "Form1.h"
#include "IntervalTimer.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

class EnabledWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            const auto now = Clock::now();
            if (static_cast<QWidget *>(watched)->isEnabled())
                enabledAt = now;
            else
                disabledAt = now;
        }
        return false;
    }
    Clock::time_point enabledAt;
    Clock::time_point disabledAt;
};
}

int main(int argc, char *argv[])
{
    // A private settings folder holding a record no game beats, so that no name prompt opens.
    QTemporaryDir home;
    if (!preparePrivateHome(home, "[Zandor]\nRec(1)=999999999\nRnk(1)=bench\n"))
        return 1;

    QApplication app(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 5;

    Form1 form;
    form.endProgram = [] {};
    form.Form_Load();
    form.show();

    EnabledWatch watch;
    form.Command1->installEventFilter(&watch);

    int game = 0;
    Clock::time_point startedAt;
    auto startGame = [&] {
        startedAt = Clock::now();
        form.mnuGameStart_Click();
    };
    // Polls for the end of a game: the clock stops as the last step of it.
    QTimer endPoll;
    endPoll.setTimerType(Qt::PreciseTimer);
    endPoll.setInterval(50);
    QObject::connect(&endPoll, &QTimer::timeout, [&] {
        if (form.Timer1->isRunning() || form.Timer2->isRunning() || watch.disabledAt <= watch.enabledAt)
            return;
        ++game;
        std::printf("game=%d countdown_s=%.6f play_s=%.6f\n", game, seconds(watch.enabledAt - startedAt),
                    seconds(watch.disabledAt - watch.enabledAt));
        std::fflush(stdout);
        if (game >= games) {
            // Not quit(): that would ask the window to close, and it answers with its exit question.
            QCoreApplication::exit(0);
            return;
        }
        startGame();
    });
    QTimer::singleShot(500, Qt::PreciseTimer, [&] {
        startGame();
        endPoll.start();
    });
    return app.exec();
}
