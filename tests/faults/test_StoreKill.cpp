// SPDX-License-Identifier: MIT
// A writer killed at any moment, or two writing at once, never leave a mixed, empty or locked
// store; two copies of the game ending their games together keep the higher record.
#include "FaultSupport.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
struct Pair
{
    QString tag;
    qint64 record = -1;
};

// The store's pair as another program would read it; fails the test on a mix.
Pair readWholePair(const QString &path)
{
    Pair pair;
    const QByteArray bytes = Faults::fileBytes(path);
    if (bytes.isEmpty()) {
        QTest::qFail("the store file is empty or missing", __FILE__, __LINE__);
        return pair;
    }
    // A fresh file name each time: QSettings trusts its cached copy of a file whose size and
    // time stamp look unchanged, and two writes in one clock tick of the file system look so.
    QTemporaryDir fresh;
    const QString copy = fresh.path() + QStringLiteral("/copy.ini");
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        QTest::qFail("cannot copy the store file", __FILE__, __LINE__);
        return pair;
    }
    out.close();
    QSettings settings(copy, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        QTest::qFail("the store file does not parse", __FILE__, __LINE__);
        return pair;
    }
    settings.beginGroup(SettingsKeys::SectionName);
    bool ok = false;
    const qint64 record = settings.value(SettingsKeys::BestRecord).toString().toLongLong(&ok);
    const QString holder = settings.value(SettingsKeys::BestRecordHolder).toString();
    const QString suffix = QLatin1Char('-') + QString::number(record);
    const int tagStart = holder.lastIndexOf(QLatin1Char(' ')) + 1;
    if (!ok || !holder.endsWith(suffix)) {
        QTest::qFail(qPrintable(QStringLiteral("record %1 beside holder ...%2")
                                    .arg(settings.value(SettingsKeys::BestRecord).toString(), holder.right(20))),
                     __FILE__, __LINE__);
        return pair;
    }
    pair.tag = holder.mid(tagStart, holder.size() - tagStart - suffix.size());
    pair.record = record;
    return pair;
}

QProcess *startWriter(QObject *parent, const QStringList &args)
{
    auto *writer = new QProcess(parent);
    writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer->start(QStringLiteral(STORE_WRITER), args);
    return writer;
}
}

class TestStoreKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesOldOrNewPair();
    void killedFailingWriterLeavesNothingBehind();
    void twoWritersOfTheRecordLandWhole();
    void writersOfDifferentKeysBothLand();
    void twoCopiesEndingTogetherKeepTheHigherRecord_data();
    void twoCopiesEndingTogetherKeepTheHigherRecord();
};

void TestStoreKill::killedWriterLeavesOldOrNewPair()
{
    TempHome home;
    const QString path = home.storePath();
    QCOMPARE(QProcess::execute(QStringLiteral(STORE_WRITER), {QStringLiteral("count"), QStringLiteral("seed"),
                                                             QStringLiteral("1"), QStringLiteral("1")}),
             0);
    Pair last = readWholePair(path);
    QCOMPARE(last.record, 1);

    const int trials = 200;
    int killedAfterAWrite = 0;
    int locksLeft = 0;
    int ownerlessLocks = 0;
    QElapsedTimer total;
    total.start();
    for (int trial = 0; trial < trials; ++trial) {
        const QString tag = QStringLiteral("t%1").arg(trial);
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), {QStringLiteral("loop"), tag, QString::number(last.record + 1)});
        QVERIFY(writer.waitForStarted());
        // From before its first write to many writes in, counted from its start-up's end: a
        // loaded machine, or a sanitizer, took the whole window for the start-up.
        while (!writer.canReadLine())
            QVERIFY2(writer.waitForReadyRead(30000), "the writer never said it was ready");
        // One kill in four comes at once, mostly before the first write has landed.
        QThread::msleep(trial % 4 == 0 ? 0 : QRandomGenerator::global()->bounded(1, 150));
        writer.kill();
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const Pair now = readWholePair(path);
        if (QTest::currentTestFailed())
            return;
        if (now.record == last.record) {
            QCOMPARE(now.tag, last.tag); // the old pair
        } else {
            QVERIFY2(now.record > last.record, qPrintable(QString::number(now.record)));
            QCOMPARE(now.tag, tag); // a new pair of this writer
            ++killedAfterAWrite;
        }
        last = now;

        // The next program to write must not wait on the lock the dead one left.
        if (QFileInfo::exists(path + QStringLiteral(".lock"))) {
            ++locksLeft;
            qint64 pid = 0;
            QString host, application;
            if (!QLockFile(path + QStringLiteral(".lock")).getLockInfo(&pid, &host, &application))
                ++ownerlessLocks;
            QElapsedTimer next;
            next.start();
            SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName,
                                        {{SettingsKeys::BestRecordHolder, QStringLiteral("after a kill p-%1").arg(last.record + 1)},
                                         {SettingsKeys::BestRecord, QString::number(last.record + 1)}});
            QVERIFY2(next.elapsed() < 5000, qPrintable(QStringLiteral("the write after a kill waited %1 ms").arg(next.elapsed())));
            last = readWholePair(path);
            QCOMPARE(last.tag, QStringLiteral("p"));
        }
    }
    qInfo("%d trials in %lld ms: %d killed after at least one write, %d left a lock file, %d of them naming no owner",
          trials, total.elapsed(), killedAfterAWrite, locksLeft, ownerlessLocks);
    // Both outcomes must have been exercised for the trials to mean anything.
    QVERIFY(killedAfterAWrite > 0 && killedAfterAWrite < trials);
    // The store's own output is never taken for a damaged file.
    QCOMPARE(Faults::keptCopies(home), QStringList());
}

void TestStoreKill::killedFailingWriterLeavesNothingBehind()
{
    // A write that fails on a full disk, killed at any moment, must leave no file of its own
    // that outlives the next write.
    ZNDR_RUN_ON_OWN_FILESYSTEM();
    TempHome home;
    const QString config = qEnvironmentVariable("ZNDR_OWN_FILESYSTEM") + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(config));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString path = config + QStringLiteral("/Velmora.ini");
    {
        QFile store(path);
        QVERIFY(store.open(QIODevice::WriteOnly) && store.write("[Zandor]\nRec(1)=7\n") > 0);
    }
    QFile filler(config + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    const QStringList beside = {QStringLiteral("Velmora.ini?*")};
    int trials = 0;
    int leftovers = 0;
    for (; trials < 150; ++trials) {
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), {QStringLiteral("retry"), SettingsKeys::MouseSet, SettingsKeys::RightButton});
        QVERIFY(writer.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(20, 80));
        writer.kill();
        QVERIFY(writer.waitForFinished());
        leftovers += !QDir(config).entryList(beside, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty();
    }
    // With room again, the next write clears whatever a kill left on its way.
    QVERIFY(filler.remove());
    SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName, {{SettingsKeys::MouseSet, SettingsKeys::LeftButton}});
    qInfo("%d kills of a failing writer, %d of them with a file beside the store", trials, leftovers);
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Velmora.ini")});
    QCOMPARE(Faults::stored(path, SettingsKeys::MouseSet), SettingsKeys::LeftButton);
}

void TestStoreKill::twoWritersOfTheRecordLandWhole()
{
    TempHome home;
    const QString path = home.storePath();
    QProcess *a = startWriter(this, {QStringLiteral("count"), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("150")});
    QProcess *b = startWriter(this, {QStringLiteral("count"), QStringLiteral("b"), QStringLiteral("1000"), QStringLiteral("150")});
    int observed = 0;
    while (a->state() != QProcess::NotRunning || b->state() != QProcess::NotRunning) {
        a->waitForFinished(2);
        b->waitForFinished(2);
        if (!QFileInfo::exists(path))
            continue;
        const Pair seen = readWholePair(path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2((seen.tag == QLatin1String("a") && seen.record >= 1 && seen.record <= 150)
                     || (seen.tag == QLatin1String("b") && seen.record >= 1000 && seen.record < 1150),
                 qPrintable(seen.tag + QString::number(seen.record)));
        ++observed;
    }
    QCOMPARE(a->exitCode(), 0);
    QCOMPARE(b->exitCode(), 0);
    QVERIFY(observed > 0);
    const Pair final = readWholePair(path);
    // The last write to land is one writer's last pair, whole.
    QVERIFY2((final.tag == QLatin1String("a") && final.record == 150) || (final.tag == QLatin1String("b") && final.record == 1149),
             qPrintable(final.tag + QString::number(final.record)));
}

void TestStoreKill::writersOfDifferentKeysBothLand()
{
    TempHome home;
    QProcess *records = startWriter(this, {QStringLiteral("count"), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("100")});
    QProcess *options = startWriter(this, {QStringLiteral("mouse"), QStringLiteral("101")});
    QVERIFY(records->waitForFinished(60000));
    QVERIFY(options->waitForFinished(60000));
    QCOMPARE(records->exitCode(), 0);
    QCOMPARE(options->exitCode(), 0);

    const Pair final = readWholePair(home.storePath());
    QCOMPARE(final.tag, QStringLiteral("a"));
    QCOMPARE(final.record, 100);
    QCOMPARE(Faults::stored(home.storePath(), SettingsKeys::MouseSet), SettingsKeys::RightButton);
}

void TestStoreKill::twoCopiesEndingTogetherKeepTheHigherRecord_data()
{
    // Both copies have read the old record (both prompts are open) before either answers; the
    // second then waits for the first copy's whole end of game, or, at once, for nothing more.
    QTest::addColumn<bool>("higherFirst");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("higher stores first") << true << false;
    QTest::newRow("lower stores first") << false << false;
    QTest::newRow("both at once") << false << true;
}

void TestStoreKill::twoCopiesEndingTogetherKeepTheHigherRecord()
{
    // A copy whose check read the store before the other wrote must not store a lower record
    // over a higher one, and its window then shows what the store holds.
    QFETCH(bool, higherFirst);
    QFETCH(bool, atOnce);
    const int races = 50;
    int lowerShownOwn = 0;
    QElapsedTimer clock;
    clock.start();
    for (int race = 0; race < races; ++race) {
        TempHome home;
        home.writeStore("[Zandor]\nRec(1)=7\nRnk(1)=Old\n");
        QTemporaryDir meeting;
        QRandomGenerator *random = QRandomGenerator::global();
        // Three digits, so that the record display shows the whole record.
        const int low = random->bounded(100, 999);
        const int high = random->bounded(low + 1, 1000);
        const QString lowName = QStringLiteral("Low %1").arg(low);
        const QString highName = QStringLiteral("高 %1").arg(high);
        auto start = [&](int clicks, const QString &name, const QString &other, bool second) {
            auto *copy = new QProcess(this);
            const QString awaited = second && !atOnce ? QStringLiteral("done") : QStringLiteral("ready");
            copy->start(QStringLiteral(RACING_GAME), {QString::number(clicks), name, meeting.path(), other, awaited,
                                                      QString::number(random->bounded(0, 15))});
            return copy;
        };
        QProcess *lower = start(low, lowName, highName, higherFirst);
        QProcess *higher = start(high, highName, lowName, !higherFirst);
        const bool finished = lower->waitForFinished(60000) && higher->waitForFinished(60000);
        const QByteArray errors = lower->readAllStandardError() + higher->readAllStandardError();
        QVERIFY2(finished && lower->exitCode() == 0 && higher->exitCode() == 0, errors.constData());
        const QString lowerShows = QString::fromUtf8(lower->readAllStandardOutput()).trimmed();
        const QString higherShows = QString::fromUtf8(higher->readAllStandardOutput()).trimmed();
        delete lower;
        delete higher;

        const QString highPair = QStringLiteral("%1\t%2").arg(high).arg(highName);
        const QString lowPair = QStringLiteral("%1\t%2").arg(low).arg(lowName);
        QCOMPARE(Faults::stored(home.storePath(), SettingsKeys::BestRecord), QString::number(high));
        QCOMPARE(Faults::stored(home.storePath(), SettingsKeys::BestRecordHolder), highName);
        QCOMPARE(higherShows, highPair);
        if (atOnce)
            QVERIFY2(lowerShows == highPair || lowerShows == lowPair, qPrintable(lowerShows));
        else
            QCOMPARE(lowerShows, higherFirst ? highPair : lowPair);
        lowerShownOwn += lowerShows == lowPair;
    }
    qInfo("%d races in %lld ms; the lower copy's window showed its own record %d times",
          races, clock.elapsed(), lowerShownOwn);
    // Copies answering at once must have landed in both orders for the races to mean anything.
    if (atOnce)
        QVERIFY(lowerShownOwn > 0 && lowerShownOwn < races);
}

QTEST_GUILESS_MAIN(TestStoreKill)
#include "test_StoreKill.moc"
