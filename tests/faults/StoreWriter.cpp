// SPDX-License-Identifier: MIT
// Writes through the settings store for the fault tests: records in a loop, or one setting.
//
//   zndr-store-writer loop <tag> <first>       prints "ready", then records first, first+1, ... until killed
//   zndr-store-writer count <tag> <first> <n>  n records, then exits
//   zndr-store-writer mouse <n>                "MouseSet" n times, ending with "Right"
//   zndr-store-writer save <key> <value>       one setting; exit status 2 on a failure
//   zndr-store-writer retry <key> <value>      one setting, again and again, failing or not, until killed
//
// A record's holder names the record ("<tag>-<record>" after a long padding), so a reader can
// tell a whole pair from a mix.
#include "Failure.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {
// Makes each write long enough for a kill to land inside it.
const QString Padding = QString(2000, QChar(0x8A18)) + QStringLiteral(" \"q\" \\ ; # = ");

void saveRecord(const QString &tag, qint64 record)
{
    SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName,
                                {{SettingsKeys::BestRecordHolder, Padding + tag + QLatin1Char('-') + QString::number(record)},
                                 {SettingsKeys::BestRecord, QString::number(record)}});
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    try {
        if (mode == QLatin1String("loop") && args.size() == 3) {
            // Started: a caller times its kill from here, whatever the start-up took.
            std::puts("ready");
            std::fflush(stdout);
            for (qint64 record = args.at(2).toLongLong();; ++record)
                saveRecord(args.at(1), record);
        } else if (mode == QLatin1String("count") && args.size() == 4) {
            const qint64 first = args.at(2).toLongLong();
            for (qint64 record = first; record < first + args.at(3).toLongLong(); ++record)
                saveRecord(args.at(1), record);
            return 0;
        } else if (mode == QLatin1String("mouse") && args.size() == 2) {
            const int n = args.at(1).toInt();
            for (int i = 1; i <= n; ++i)
                SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName,
                                            {{SettingsKeys::MouseSet, (n - i) % 2 ? SettingsKeys::LeftButton : SettingsKeys::RightButton}});
            return 0;
        } else if (mode == QLatin1String("retry") && args.size() == 3) {
            for (;;) {
                try {
                    SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName, {{args.at(1), args.at(2)}});
                } catch (const Failure &) {
                }
            }
        } else if (mode == QLatin1String("save") && args.size() == 3) {
            SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName, {{args.at(1), args.at(2)}});
            return 0;
        }
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 2;
    }
    std::fprintf(stderr, "usage: see the file header\n");
    return 64;
}
