// SPDX-License-Identifier: MIT
// The record write against QSettings' own write of the same two keys, alone and with the lock
// the store takes, on stores of 1 MB and 10 MB. Every measurement writes a fresh copy of the
// store in its own folder, so no program finds the file in QSettings' cache; the programs run in
// every order in turn. Prints medians of wall and CPU time, and each ratio to QSettings alone
// and to QSettings with the lock, with a bootstrap 95% interval over the rounds.
//
//   zndr_bench_store [--rounds N] [--sizes 1,10]
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {
const QString App = QStringLiteral("Velmora");
const QString Section = QStringLiteral("Zandor");

QByteArray storeOf(qint64 bytes)
{
    QByteArray text = "[Zandor]\nRec(1)=5\nRnk(1)=Five\n\n[Other]\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "key" + QByteArray::number(i) + "=value number " + QByteArray::number(i) + " of many\n";
    return text;
}

void qsettingsAlone(const QString &path, const QString &record)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(Section);
    settings.setValue(QStringLiteral("Rnk(1)"), QStringLiteral("bench ") + record);
    settings.setValue(QStringLiteral("Rec(1)"), record);
    settings.sync();
}

// What the store does on top of QSettings to lock: the folder lock, and a look for QSettings'
// own lock file, which no one left here.
void qsettingsWithLock(const QString &path, const QString &record)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::flock(folder, LOCK_EX);
    const int lock = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (lock >= 0)
        ::close(lock);
    qsettingsAlone(path, record);
    ::close(folder);
}

void storeWrite(const QString &, const QString &record)
{
    SettingsStore::SaveSettings(App, Section, {{QStringLiteral("Rnk(1)"), QStringLiteral("bench ") + record}, {QStringLiteral("Rec(1)"), record}},
                                QStringLiteral("Rec(1)"), [&](const QString &stored) { return record.toLongLong() > stored.toLongLong(); });
}

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The ratio of medians of `a` to `b`, with a 95% interval from resampling the rounds.
std::array<double, 3> ratio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    QRandomGenerator random(19);
    for (int resample = 0; resample < 4000; ++resample) {
        std::vector<double> ra, rb;
        for (size_t i = 0; i < a.size(); ++i) {
            const size_t pick = random.bounded(int(a.size()));
            ra.push_back(a[pick]);
            rb.push_back(b[pick]);
        }
        ratios.push_back(median(ra) / median(rb));
    }
    std::sort(ratios.begin(), ratios.end());
    return {median(a) / median(b), ratios[size_t(ratios.size() * 0.025)], ratios[size_t(ratios.size() * 0.975)]};
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.contains(QStringLiteral("--rounds")) ? args.value(args.indexOf(QStringLiteral("--rounds")) + 1).toInt() : 60;
    const QStringList sizes = args.contains(QStringLiteral("--sizes"))
                                  ? args.value(args.indexOf(QStringLiteral("--sizes")) + 1).split(QLatin1Char(','))
                                  : QStringList{QStringLiteral("1"), QStringLiteral("10")};
    const std::array<const char *, 3> names = {"QSettings alone", "QSettings + lock", "store record write"};
    const std::array<std::function<void(const QString &, const QString &)>, 3> programs = {qsettingsAlone, qsettingsWithLock, storeWrite};
    // The six orders of three programs, taken in turn.
    const std::array<std::array<int, 3>, 6> orders = {{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    std::printf("| store | program | wall median | CPU median | wall / QSettings alone [95%%] | CPU / QSettings alone [95%%] "
                "| wall / QSettings + lock [95%%] | CPU / QSettings + lock [95%%] |\n|---|---|---|---|---|---|---|---|\n");
    for (const QString &size : sizes) {
        const QByteArray content = storeOf(size.toLongLong() * 1024 * 1024);
        std::array<std::vector<double>, 3> wall, cpu;
        for (int round = 0; round < rounds; ++round) {
            for (int program : orders[round % orders.size()]) {
                const QString config = home.path() + QStringLiteral("/%1-%2-%3").arg(size).arg(round).arg(program);
                QDir().mkpath(config);
                const QString path = config + QStringLiteral("/Velmora.ini");
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                    return 1;
                file.close();
                qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
                const QString record = QString::number(100 + round);
                QElapsedTimer clock;
                const double cpuStart = cpuSeconds();
                clock.start();
                programs[program](path, record);
                wall[program].push_back(clock.nsecsElapsed() / 1e9);
                cpu[program].push_back(cpuSeconds() - cpuStart);
                QSettings check(path, QSettings::IniFormat);
                if (check.value(QStringLiteral("Zandor/Rec(1)")).toString() != record) {
                    std::fprintf(stderr, "%s did not write the record\n", names[program]);
                    return 1;
                }
                QFile::remove(path);
                QDir().rmdir(config);
            }
        }
        for (int program = 0; program < 3; ++program) {
            std::printf("| %s MB, %d rounds | %s | %.1f ms | %.1f ms", qPrintable(size), rounds, names[program],
                        median(wall[program]) * 1e3, median(cpu[program]) * 1e3);
            for (int base = 0; base < 2; ++base) {
                const auto w = ratio(wall[program], wall[base]);
                const auto c = ratio(cpu[program], cpu[base]);
                std::printf(" | %.3f [%.3f–%.3f] | %.3f [%.3f–%.3f]", w[0], w[1], w[2], c[0], c[1], c[2]);
            }
            std::printf(" |\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
