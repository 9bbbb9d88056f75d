// SPDX-License-Identifier: MIT
// The cost of one counted release: the handler reads the button choice from the settings file
// and updates the count display. An empty handler of the same shape is the floor.
// countedRelease/LOW/HIGH/STORE keeps the count within LOW..HIGH (one, two or three digits)
// with the small store (0), the large one (1) that --large-store=FILE names, or none yet (2).
#include "BenchHome.h"
#include "ClickButton.h"
#include "Form1.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {
Form1 *form = nullptr;
QString storePath;
const QByteArray smallStore = "[Zandor]\nMouseSet=Left\nRec(1)=999999999\nRnk(1)=bench\n";
QByteArray largeStore;

bool useStore(const QByteArray &content)
{
    QFile current(storePath);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    current.close();
    QSaveFile file(storePath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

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

// The next release counts low..high, round and round.
void countFrom(qint64 low)
{
    form->ClickCount.reset();
    while (form->ClickCount.value() < low - 1)
        form->ClickCount.addOne();
}

void countedRelease(benchmark::State &state)
{
    const qint64 low = state.range(0), high = state.range(1);
    const bool large = state.range(2) == 1, none = state.range(2) == 2;
    if (large && largeStore.isEmpty()) {
        state.SkipWithError("no --large-store=FILE given");
        return;
    }
    if (none ? QFile::exists(storePath) && !QFile::remove(storePath) : !useStore(large ? largeStore : smallStore)) {
        state.SkipWithError(none ? "cannot remove the store" : "cannot write the store");
        return;
    }
    countFrom(low);
    form->Command1_MouseUp(1, 0, 10, 10); // the first read after a change parses the file
    countFrom(low);
    qint64 calls = 0;
    for (auto _ : state) {
        if (form->ClickCount.value() >= high)
            countFrom(low);
        form->Command1_MouseUp(1, 0, 10, 10);
        ++calls;
    }
    // A release that was not counted would measure the early return instead.
    if (calls > 0 && form->ClickCount.value() != low + (calls - 1) % (high - low + 1))
        state.SkipWithError("the releases were not counted");
    state.counters["store_bytes"] = none ? 0.0 : double(large ? largeStore.size() : smallStore.size());
}

void releaseEventThroughTheButton(benchmark::State &state)
{
    if (!useStore(smallStore)) {
        state.SkipWithError("cannot write the store");
        return;
    }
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
BENCHMARK(countedRelease)
    ->Args({1, 9, 0})
    ->Args({10, 99, 0})
    ->Args({100, 999, 0})
    ->Args({1, 9, 1})
    ->Args({10, 99, 1})
    ->Args({100, 999, 1})
    ->Args({1, 9, 2})
    ->ArgNames({"low", "high", "store"});
BENCHMARK(releaseEventThroughTheButton);

int main(int argc, char *argv[])
{
    // A real settings file in a private folder: the handler reads it at every release.
    QTemporaryDir home;
    if (!preparePrivateHome(home, smallStore))
        return 1;
    storePath = home.path() + QStringLiteral("/config/Velmora.ini");
    for (int i = 1; i < argc; ++i) {
        static const char option[] = "--large-store=";
        if (std::strncmp(argv[i], option, sizeof option - 1) != 0)
            continue;
        QFile file(QString::fromLocal8Bit(argv[i] + sizeof option - 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i] + sizeof option - 1);
            return 1;
        }
        largeStore = file.readAll();
        std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
        --argc;
        break;
    }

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
