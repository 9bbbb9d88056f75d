// SPDX-License-Identifier: MIT
// The cost of one counted release: the handler reads the button choice from the settings file
// and updates the count display. An empty handler of the same shape is the floor.
#include "BenchHome.h"
#include "ClickButton.h"
#include "Form1.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
Form1 *form = nullptr;

// Kept out of line and called through a pointer the compiler cannot see through.
Q_NEVER_INLINE void emptyMouseUp(short Button, short Shift, int X, int Y)
{
    benchmark::DoNotOptimize(Button);
    benchmark::DoNotOptimize(Shift);
    benchmark::DoNotOptimize(X);
    benchmark::DoNotOptimize(Y);
}
void (*volatile emptyHandler)(short, short, int, int) = emptyMouseUp;

// Counts run 1..999 as in a game, so that every counted release updates the display.
void wrapCount()
{
    if (form->ClickCount.value() >= 999)
        form->ClickCount.reset();
}

void emptyHandlerFloor(benchmark::State &state)
{
    for (auto _ : state) {
        wrapCount();
        emptyHandler(1, 0, 10, 10);
    }
}

void countedRelease(benchmark::State &state)
{
    form->ClickCount.reset();
    qint64 calls = 0;
    for (auto _ : state) {
        wrapCount();
        form->Command1_MouseUp(1, 0, 10, 10);
        ++calls;
    }
    // A release that was not counted would measure the early return instead.
    if (calls > 0 && form->ClickCount.value() != (calls - 1) % 999 + 1)
        state.SkipWithError("the releases were not counted");
}

void releaseEventThroughTheButton(benchmark::State &state)
{
    form->Command1->setEnabled(true);
    form->ClickCount.reset();
    const QPointF at(10, 10);
    const QPointF global = form->Command1->mapToGlobal(at);
    for (auto _ : state) {
        wrapCount();
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->Command1, &release);
    }
    if (form->ClickCount.value() == 0)
        state.SkipWithError("the releases were not counted");
    form->Command1->setEnabled(false);
}
}

BENCHMARK(emptyHandlerFloor);
BENCHMARK(countedRelease);
BENCHMARK(releaseEventThroughTheButton);

int main(int argc, char *argv[])
{
    // A real settings file in a private folder: the handler reads it at every release.
    QTemporaryDir home;
    if (!preparePrivateHome(home, "[Zandor]\nMouseSet=Left\nRec(1)=999999999\nRnk(1)=bench\n"))
        return 1;

    QApplication app(argc, argv);
    Form1 window;
    window.endProgram = [] {};
    window.Form_Load();
    window.show();
    QApplication::processEvents();
    form = &window;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
