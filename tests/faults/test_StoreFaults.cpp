// SPDX-License-Identifier: MIT
// A broken, hostile or huge store: start-up and the game go on, the traps act, nothing is lost.
#include "Failure.h"
#include "FaultSupport.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace Faults;

namespace {
// The record 7 lets a game of 10 clicks beat it. Several tests later compare the store with these
// exact bytes, so even a rewrite that kept both values but changed the layout would show.
const QByteArray Seeded = "[Zandor]\nRec(1)=7\nRnk(1)=Old\n";

// The store's page-long shapes that the game must survive.
QByteArray tenMegabytesOfJunk()
{
    // The bytes may start uninitialized because the generator fills them all: 10485760 bytes
    // divide evenly into 2621440 words of four bytes, with no tail left over.
    QByteArray junk(10 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same junk on every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(junk.data()), junk.size() / 4);
    return junk;
}

// Unlike the junk, this text is well formed. It tests size alone, and a rewrite has nothing to
// lose.
QByteArray tenMegabytesOfKeys()
{
    QByteArray text = "[Zandor]\nRec(1)=5\nRnk(1)=Five\n\n[Other]\n";
    // The size ends the loop, not a key count, so the text stops after a whole line, slightly over
    // 10 MB. Each key has its own number, so none repeats.
    for (int i = 0; text.size() < 10 * 1024 * 1024; ++i)
        text += "key" + QByteArray::number(i) + "=value number " + QByteArray::number(i) + " of many\n";
    return text;
}

// Counts the keys directly under [Other], a section the game has no part in, to show whether a
// rewrite carried foreign keys over. A missing section counts as 0.
int otherKeys(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Other"));
    return settings.childKeys().size();
}
}

// Qt Test runs each slot once per row of the function with the same name plus _data. A test first
// makes a temporary home and spoils the store in it, then starts the game, the store code or a
// separate writer process, and finally checks both what the player was told and what the disk
// holds. The spoiling must come first, because start-up already reads the store.
class TestStoreFaults : public QObject
{
    Q_OBJECT

private slots:
    void brokenStoreLetsTheGameGoOn_data();
    void brokenStoreLetsTheGameGoOn();
    void writeToAStoreThatIsNotAFileFailsAtOnce_data();
    void writeToAStoreThatIsNotAFileFailsAtOnce();
    void lockLeftBehindNeverHoldsAWriteLong_data();
    void lockLeftBehindNeverHoldsAWriteLong();
    void linkedStoreIsFollowedAndItsCopyToldOnce();
    void failedWriteNeverLandsLater_data();
    void failedWriteNeverLandsLater();
    void damagedStoreStartsAndKeepsEveryLine_data();
    void damagedStoreStartsAndKeepsEveryLine();
    void namesOfEveryKindAreStoredAndShownExactly_data();
    void namesOfEveryKindAreStoredAndShownExactly();
};

void TestStoreFaults::brokenStoreLetsTheGameGoOn_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("readable"); // reads work, so start-up and the counter run through
    QTest::addColumn<QString>("shownHolder"); // before and after the game
    QTest::addColumn<QString>("reason"); // the warning's reason when the record cannot be stored
    // Shared by the three rows in which the store can be read but permissions stop the write.
    const QString denied = QStringLiteral("書き込みが許可されていません");
    // Mechanisms that bind root too.
    QTest::newRow("store is a folder") << "folder" << false << "Velmora" << "";
    QTest::newRow("store is a fifo") << "fifo" << false << "Velmora" << "";
    // The configuration path runs through a plain file, so no store can exist there. Reading finds
    // an empty store and start-up succeeds; only the write meets the obstacle.
    QTest::newRow("folder under a plain file") << "under-file" << true << "" << "途中にフォルダーではないファイルがあります";
    // Reading through a link without a target also gives an empty store, but the write must refuse
    // instead of creating the target.
    QTest::newRow("store is a dangling link") << "dangling" << true << "" << "通常のファイルではありません";
    // File permissions; as root these run as the user nobody.
    QTest::newRow("store unreadable") << "unreadable" << false << "Velmora" << "";
    QTest::newRow("store read-only") << "read-only" << true << "Old" << denied;
    QTest::newRow("folder read-only") << "read-only-folder" << true << "Old" << denied;
    QTest::newRow("home read-only, no config folder") << "read-only-home" << true << "" << denied;
    // A file system of its own.
    QTest::newRow("disk full") << "disk-full" << true << "Old" << "ディスクの空き容量がありません";
    QTest::newRow("read-only file system") << "read-only-fs" << true << "Old" << "読み取り専用のファイルシステムです";
}

void TestStoreFaults::brokenStoreLetsTheGameGoOn()
{
    QFETCH(QString, setup);
    QFETCH(bool, readable);
    QFETCH(QString, shownHolder);
    QFETCH(QString, reason);
    // The prefix also matches "read-only-fs", so wherever the two flags exclude each other,
    // ownFileSystem has to be tested first, as in the choice of environment just below.
    const bool byPermission = setup == QLatin1String("unreadable") || setup.startsWith(QLatin1String("read-only"));
    const bool ownFileSystem = setup == QLatin1String("disk-full") || setup == QLatin1String("read-only-fs");
    if (ownFileSystem)
        ZNDR_RUN_ON_OWN_FILESYSTEM();
    else if (byPermission)
        ZNDR_RUN_AS_ORDINARY_USER();

    TempHome home;
    // path is the file whose bytes and neighbours are checked at the end. It differs from
    // shownPath in two setups: for the dangling link it becomes the target while the warning names
    // the link, and under the plain file it stays in the usual folder.
    QString path = home.storePath();
    QString shownPath = path; // the file the warning names
    const QString plainFile = home.path() + QStringLiteral("/plain");
    if (setup == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (setup == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (setup == QLatin1String("under-file")) {
        // The plain file gets known contents so that the end of the test can prove the failed
        // write did not replace it with a folder or another text.
        QFile file(plainFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Seeded);
        file.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(plainFile + QStringLiteral("/config")));
        shownPath = plainFile + QStringLiteral("/config/Velmora.ini");
    } else if (setup == QLatin1String("dangling")) {
        // The link is made while path still names the store; only then does path move on to the
        // target, which must still be missing after the game.
        QVERIFY(QFile::link(home.path() + QStringLiteral("/elsewhere.ini"), path));
        path = home.path() + QStringLiteral("/elsewhere.ini");
    } else if (setup == QLatin1String("read-only-home")) {
        // Without XDG_CONFIG_HOME the store falls back to .config in the home. The old folder is
        // removed before the home loses its write bit, since an entry cannot be deleted from a
        // folder that is not writable.
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir(home.configPath()).removeRecursively());
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        path = shownPath = home.path() + QStringLiteral("/.config/Velmora.ini");
    } else if (ownFileSystem) {
        const QString config = qEnvironmentVariable("ZNDR_OWN_FILESYSTEM") + QStringLiteral("/config");
        QVERIFY(QDir().mkpath(config));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        path = shownPath = config + QStringLiteral("/Velmora.ini");
        QFile store(path);
        // The store is written and closed before the disk is filled or remounted, as neither state
        // would let it be created afterwards.
        QVERIFY(store.open(QIODevice::WriteOnly) && store.write(Seeded) == Seeded.size());
        store.close();
        if (setup == QLatin1String("disk-full")) {
            QFile filler(config + QStringLiteral("/filler"));
            // Unbuffered, so that each write reaches the file system and a full disk shows at once
            // in its result. With a buffer, write could report success for bytes that never fit.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            // Ends at the first write that stores fewer than 4096 bytes or returns -1, which is
            // when the space has run out.
            while (filler.write(block) == block.size()) {
            }
        } else {
            // Turns the prepared mount read-only with the store already on it. A mount that fails
            // or cannot be started gives a result other than 0 and ends the test here.
            QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"),
                                                                 qEnvironmentVariable("ZNDR_OWN_FILESYSTEM")}),
                     0);
        }
    } else {
        // The remaining setups take permissions from a good store. For the read-only folder the
        // execute bit stays, because without it the store inside could not be opened for reading
        // either.
        home.writeStore(Seeded);
        if (setup == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        else if (setup == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        else
            QVERIFY(QFile::setPermissions(home.configPath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    // Created only after the store is spoiled, so that start-up itself meets the fault.
    PlayableGame game;
    Form1 &f = game.form;
    // Start-up ends quietly at a failing read: the design caption stays and Label7 is not hidden.
    QCOMPARE(f.RnkName->text(), shownHolder);
    QCOMPARE(f.Label7->isHidden(), readable);

    // Ten clicks beat the seeded 7, and they beat an empty store too, so in each readable row the
    // game gets as far as asking for a name and trying to write.
    const Dialogs dialogs = game.play(10, QStringLiteral("New"));
    if (readable) {
        // The counter counted and the record check asked; the lost record is told once.
        QCOMPARE(dialogs.failureTexts, QStringList());
        QCOMPARE(dialogs.prompts, 1);
        QCOMPARE(f.Text1->text(), QStringLiteral("12"));
        QCOMPARE(dialogs.warningTexts.size(), 1);
        const QString warning = dialogs.warningTexts.first();
        QVERIFY2(warning.contains(shownPath) && warning.contains(reason), qPrintable(warning));
    } else {
        // The counter has no trap: each release reports the store through the default handling.
        QCOMPARE(dialogs.failureTexts.size(), 10);
        for (const QString &text : dialogs.failureTexts)
            QVERIFY2(text.contains(home.storePath()), qPrintable(text));
        QCOMPARE(dialogs.prompts, 0);
        QCOMPARE(dialogs.warningTexts, QStringList());
    }
    QCOMPARE(dialogs.otherTitles, QStringList());
    // Whether the store could be read or not, the game must come back to its resting state, ready
    // for another start.
    QVERIFY(f.ClickCount.equals(0));
    QVERIFY(f.mnuGameStart->isEnabled());

    // No write landed: the window still shows what the store holds, and nothing it held is gone.
    QCOMPARE(f.RnkName->text(), shownHolder);
    if (setup == QLatin1String("under-file"))
        QCOMPARE(fileBytes(plainFile), Seeded);
    // A write that followed the link would have created the target, and one that replaced the link
    // would have left a regular file. Both are ruled out here.
    if (setup == QLatin1String("dangling"))
        QVERIFY(QFileInfo(home.storePath()).isSymLink() && !QFileInfo::exists(path));
    if (setup == QLatin1String("read-only-home")) {
        // Checked while the home is still read-only; the write bit comes back only afterwards, so
        // that the home can be cleared away.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    } else if (byPermission) {
        // The read bit has to return before the bytes of the unreadable store can be compared. The
        // results are not checked because "read-only-fs" comes through here too, and there the
        // store's permissions cannot be changed.
        QFile::setPermissions(home.configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fileBytes(path), Seeded);
    }
    if (ownFileSystem)
        QCOMPARE(fileBytes(path), Seeded);
    // Nor is anything left beside it: no lock, no half-written copy.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("Velmora.ini?*")}, QDir::AllEntries | QDir::Hidden | QDir::System),
             QStringList());
}

void TestStoreFaults::writeToAStoreThatIsNotAFileFailsAtOnce_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a fifo") << "link-to-fifo";
}

void TestStoreFaults::writeToAStoreThatIsNotAFileFailsAtOnce()
{
    // The options window writes without a read first; a write must never wait on a pipe.
    QFETCH(QString, setup);
    TempHome home;
    const QString fifo = home.path() + QStringLiteral("/pipe");
    if (setup == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(home.storePath()));
    } else {
        // The pipe is made beside the configuration folder first, then either moved to the store's
        // place or linked from there, so one pipe serves both rows.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(setup == QLatin1String("fifo") ? QFile::rename(fifo, home.storePath()) : QFile::link(fifo, home.storePath()));
    }
    // The write runs in a process of its own: opening a pipe can block for ever, and a blocked
    // child can be killed while a blocked test could not go on.
    QProcess writer;
    writer.start(QStringLiteral(STORE_WRITER), {QStringLiteral("save"), SettingsKeys::MouseSet, SettingsKeys::RightButton});
    const bool finished = writer.waitForFinished(10000);
    if (!finished)
        writer.kill();
    QVERIFY2(finished, "the write blocked");
    // The writer ends with 0 after a stored value and with 2 after a reported failure, so a crash
    // or a false success fails here as well.
    QCOMPARE(writer.exitCode(), 2);
    QVERIFY(writer.readAllStandardError().contains(home.storePath().toUtf8()));
}

void TestStoreFaults::lockLeftBehindNeverHoldsAWriteLong_data()
{
    // What another program, another computer or an older copy of the game left beside the store.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason"); // when not written
    // The lock's path takes the place of %1 at the comparison, since it is known only once the
    // temporary home exists.
    const QString unremovable = QStringLiteral("ロックファイル %1 を削除できません");
    QTest::newRow("settings lock is a folder") << "lock-folder" << false << unremovable;
    QTest::newRow("settings lock of a dead program, read-only") << "lock-stale-read-only" << true << "";
    QTest::newRow("settings lock fresh from another computer") << "lock-other-host" << true << "";
    QTest::newRow("settings lock held by a running program") << "lock-held" << false << "別のプログラムが書き込み中です";
    QTest::newRow("old write lock is a folder") << "write-lock-folder" << true << "";
    QTest::newRow("old write lock of a dead program, read-only") << "write-lock-stale-read-only" << true << "";
}

void TestStoreFaults::lockLeftBehindNeverHoldsAWriteLong()
{
    // No write may freeze the window for long, and a failure must say what is in the way.
    QFETCH(QString, setup);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    if (setup.endsWith(QLatin1String("read-only")))
        ZNDR_RUN_AS_ORDINARY_USER(); // root opens a read-only file for writing all the same
    TempHome home;
    home.writeStore(Seeded);
    // The prefix picks the lock: "write-lock-folder" gives Velmora.ini.write-lock, while
    // "lock-held" gives Velmora.ini.lock.
    const QString lockPath = home.storePath() + (setup.startsWith(QLatin1String("write-lock")) ? ".write-lock" : ".lock");
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    // The number must be read while QProcess still holds it, as it is reset once the process ends.
    // After the wait it belongs to a program that is gone, which is what makes a lock stale.
    const qint64 gonePid = gone.processId();
    QVERIFY(gone.waitForFinished());
    // Building the object takes no lock. It is declared out here so that a lock taken for
    // "lock-held" lasts until the test ends, through the whole run of the writer.
    QLockFile held(lockPath);
    if (setup.endsWith(QLatin1String("folder"))) {
        // The inner folder keeps the lock folder from being empty, so a plain removal of the
        // directory fails as well.
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
    } else if (setup == QLatin1String("lock-held")) {
        // The owner is this test process, which is alive, so the writer may not treat the lock as
        // stale.
        QVERIFY(held.tryLock());
    } else {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock file's lines: process, program, host, machine, boot.
        const bool here = setup != QLatin1String("lock-other-host");
        lock.write(QByteArray::number(gonePid) + "\nzndr\n"
                   + (here ? QSysInfo::machineHostName().toUtf8() : "elsewhere.invalid") + '\n'
                   + (here ? QSysInfo::machineUniqueId() : "0123456789abcdef0123456789abcdef") + '\n'
                   + (here ? QSysInfo::bootUniqueId() : "01234567-89ab-cdef-0123-456789abcdef") + '\n');
        lock.close();
        if (setup.endsWith(QLatin1String("read-only")))
            QVERIFY(lock.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    QElapsedTimer clock;
    clock.start();
    QProcess writer;
    writer.start(QStringLiteral(STORE_WRITER), {QStringLiteral("save"), SettingsKeys::MouseSet, SettingsKeys::RightButton});
    // The wait is far longer than the 3 seconds allowed below, so a slow write is reported with
    // its measured time and only a real hang is killed.
    const bool finished = writer.waitForFinished(40000);
    if (!finished)
        writer.kill();
    QVERIFY2(finished, "the write froze");
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("the write took %1 ms").arg(clock.elapsed())));
    const QString errors = QString::fromUtf8(writer.readAllStandardError());
    QCOMPARE(writer.exitCode(), written ? 0 : 2);
    // The seeded store has no mouse setting, so a refused write must leave it empty.
    QCOMPARE(stored(home.storePath(), SettingsKeys::MouseSet), written ? SettingsKeys::RightButton : QString());
    if (!written)
        QVERIFY2(errors.contains(home.storePath()) && errors.contains(reason.arg(lockPath)), qPrintable(errors));
    // Whether or not the new key was stored, the record already there must survive.
    QCOMPARE(stored(home.storePath(), SettingsKeys::BestRecord), QStringLiteral("7"));
}

void TestStoreFaults::linkedStoreIsFollowedAndItsCopyToldOnce()
{
    // A dotfile manager links the store into its own folder; a link to some other file of the
    // player's is followed too, and the player must hear where that file's old text went.
    TempHome home;
    const QString target = home.path() + QStringLiteral("/dotfiles/profile");
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    const QByteArray unrelated = "# my shell profile\nexport PATH=/opt/bin:$PATH\nalias ll='ls -l'\n";
    {
        // The inner scope closes the file, and so flushes it, before the game reads it through the
        // link.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(unrelated) == unrelated.size());
    }
    QVERIFY(QFile::link(target, home.storePath()));

    PlayableGame game;
    // The profile holds no record, so five clicks are enough for the name prompt and the first
    // write.
    const Dialogs first = game.play(5, QStringLiteral("Ann"));
    QCOMPARE(first.prompts, 1);
    const QStringList kept = keptCopies(home);
    QCOMPARE(kept.size(), 1);
    // The copy is looked for in the configuration folder, beside the link and not beside the
    // target, and must hold the profile unchanged.
    QCOMPARE(fileBytes(home.configPath() + QLatin1Char('/') + kept.first()), unrelated);
    QCOMPARE(first.warningTexts.size(), 1);
    QVERIFY2(first.warningTexts.first().contains(kept.first()) && first.warningTexts.first().contains(target),
             qPrintable(first.warningTexts.first()));

    // The link stays a link, its target holds the record, and the next write has nothing to tell.
    QVERIFY(QFileInfo(home.storePath()).isSymLink());
    QCOMPARE(stored(target, SettingsKeys::BestRecord), QStringLiteral("5"));
    // Six beats the five just stored, so a second write does happen. The target is by now the
    // store's own output, so no further copy or warning may appear.
    const Dialogs second = game.play(6, QStringLiteral("Ann"));
    QCOMPARE(second.warningTexts, QStringList());
    QCOMPARE(stored(target, SettingsKeys::BestRecord), QStringLiteral("6"));
    QCOMPARE(keptCopies(home).size(), 1);
}

void TestStoreFaults::failedWriteNeverLandsLater_data()
{
    QTest::addColumn<bool>("folderReadOnly"); // else the file is
    QTest::newRow("store read-only") << false;
    QTest::newRow("folder read-only") << true;
}

void TestStoreFaults::failedWriteNeverLandsLater()
{
    // A record the player was told was lost must not be written behind their back once the
    // file can be written again, over whatever the store holds by then.
    QFETCH(bool, folderReadOnly);
    // Root is not bound by permission bits, so the write would succeed and there would be no
    // failure to examine.
    ZNDR_RUN_AS_ORDINARY_USER();
    TempHome home;
    home.writeStore(Seeded);
    const QString locked = folderReadOnly ? home.configPath() : home.storePath();
    const QFile::Permissions before = QFile::permissions(locked);
    // QFile reports the owner's write bit under both the Owner and the User flag, and either one
    // is enough to set it again, so both are cleared.
    QVERIFY(QFile::setPermissions(locked, before & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
    QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(SettingsKeys::AppName, SettingsKeys::SectionName,
                                                                  {{SettingsKeys::BestRecord, QStringLiteral("60")}}));
    // Permission returns before the read below, giving a value still waiting in memory its chance
    // to land. The read must then give 7 and not 60, and the bytes are compared last, after that
    // chance.
    QVERIFY(QFile::setPermissions(locked, before));
    QCOMPARE(SettingsStore::GetSetting(SettingsKeys::AppName, SettingsKeys::SectionName, SettingsKeys::BestRecord), QStringLiteral("7"));
    QCOMPARE(fileBytes(home.storePath()), Seeded);
}

void TestStoreFaults::damagedStoreStartsAndKeepsEveryLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside"); // rewriting would lose some of it, so a copy is kept first
    QTest::newRow("line without a key") << QByteArray("[Zandor]\nRec(1)=5\nwritten by hand\n") << true;
    QTest::newRow("binary junk") << QByteArray("\x01\x02\xff\xfe[Zandor]\nRec(1)=5\n", 19) << true;
    // The length is given because a plain string would end at the first NUL: 18 bytes of text and
    // 3 NULs make 21.
    QTest::newRow("nul bytes") << QByteArray("[Zandor]\nRec(1)=5\n\0\0\0", 21) << true;
    // A key can hold only one value after a rewrite, so one of the two lines would be lost.
    QTest::newRow("same key twice") << QByteArray("[Zandor]\nRec(1)=5\nRec(1)=4\n") << true;
    // In a QSettings key %28 and %29 stand for the parentheses, so both lines name Rec(1) although
    // their text differs.
    QTest::newRow("same key spelt twice") << QByteArray("[Zandor]\nRec%281%29=5\nRec(1)=4\n") << true;
    // A backslash at the end of a line joins the next one to it, so the record line becomes part
    // of the holder's name.
    QTest::newRow("line continued") << QByteArray("[Zandor]\nRnk(1)=Ann\\\nRec(1)=5\n") << true;
    QTest::newRow("quote left open") << QByteArray("[Zandor]\nRnk(1)=\"Ann\nRec(1)=5\n") << true;
    // The remark after the semicolon is not part of the value, so a rewrite would drop it.
    QTest::newRow("comment after a value") << QByteArray("[Zandor]\nRec(1)=5 ; my best\n") << true;
    QTest::newRow("unknown escape") << QByteArray("[Zandor]\nRnk(1)=A\\qnn\n") << true;
    QTest::newRow("foreign typed value") << QByteArray("[Zandor]\nRnk(1)=@Variant(\\0\\0\\0\\x7f)\n") << true;
    QTest::newRow("10 MB of junk") << tenMegabytesOfJunk() << true;
    QTest::newRow("10 MB of keys") << tenMegabytesOfKeys() << false;
    QTest::newRow("plain hand-written") << QByteArray("[Zandor]\nRec(1)=5\nRnk(1)=Ann Lee\n\n[Other]\nk=v\n") << false;
}

void TestStoreFaults::damagedStoreStartsAndKeepsEveryLine()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);
    TempHome home;
    home.writeStore(content);
    // Counted before the game touches the store, to be compared after the rewrite in the rows that
    // keep no copy.
    const int others = otherKeys(home.storePath());

    QElapsedTimer clock;
    clock.start();
    PlayableGame game;
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("start-up took %1 ms").arg(clock.elapsed())));
    QVERIFY(game.form.Label7->isHidden()); // start-up ran to its end

    // Nine beats the records of 5 and 4 in the rows, so each row leads to a prompt and a rewrite
    // of the damaged text.
    const Dialogs dialogs = game.play(9, QStringLiteral("Player"));
    // The clock is not restarted after start-up, so the 60 seconds cover start-up and game
    // together.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QStringLiteral("the game took %1 ms").arg(clock.elapsed())));
    QCOMPARE(dialogs.failureTexts, QStringList());
    QCOMPARE(dialogs.prompts, 1);
    QCOMPARE(stored(home.storePath(), SettingsKeys::BestRecord), QStringLiteral("9"));
    QCOMPARE(stored(home.storePath(), SettingsKeys::BestRecordHolder), QStringLiteral("Player"));
    QCOMPARE(game.form.RnkName->text(), QStringLiteral("Player"));

    const QStringList kept = keptCopies(home);
    if (keptAside) {
        QCOMPARE(kept.size(), 1);
        // The copy must match the old store byte for byte, damage included, since it is the one
        // place where lost lines can still be found.
        QVERIFY(fileBytes(home.configPath() + QLatin1Char('/') + kept.first()) == content);
        QCOMPARE(dialogs.warningTexts.size(), 1); // the player hears where the old text went
        QVERIFY2(dialogs.warningTexts.first().contains(kept.first()), qPrintable(dialogs.warningTexts.first()));
    } else {
        QCOMPARE(dialogs.warningTexts, QStringList());
        QCOMPARE(kept, QStringList());
        // With no copy kept, the foreign keys must all still be in the store itself. For the 10 MB
        // of keys this compares a large count, for the hand-written store a count of 1.
        QCOMPARE(otherKeys(home.storePath()), others);
    }
}

void TestStoreFaults::namesOfEveryKindAreStoredAndShownExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("japanese") << QStringLiteral("山田 太郎");
    QTest::newRow("half-width kana") << QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ");
    // Spaces around an unquoted INI value are dropped on reading, so this name survives only if it
    // is written in quotes.
    QTest::newRow("spaces at both ends") << QStringLiteral("  Ann  ");
    QTest::newRow("quotes") << QStringLiteral("\"Ann\" 'Lee' \"");
    // Written without escaping, \n and \x41 would come back as a line break and the letter A, and
    // the last backslash would pull in the next line.
    QTest::newRow("backslashes") << QStringLiteral("C:\\new\\x41\\");
    // The leading space calls for quotes, and then an unescaped final backslash would swallow the
    // closing one.
    QTest::newRow("quoted, a backslash last") << QStringLiteral(" Ann\\");
    // QSettings uses a leading @ to mark typed values, so a name that begins with one must be
    // escaped to come back as text.
    QTest::newRow("at first") << QStringLiteral("@Variant(Ann)");
    QTest::newRow("at alone") << QStringLiteral("@");
    QTest::newRow("semicolon hash equals") << QStringLiteral(";Ann # = ; x=y");
    QTest::newRow("section look-alike") << QStringLiteral("[Zandor]");
    // Written raw, this name would add a line of its own that sets the record to 999. The check
    // for a stored 3 would catch that.
    QTest::newRow("newlines") << QStringLiteral("Ann\nRec(1)=999\r\n");
    QTest::newRow("100000 characters") << QString(50000, QChar(0x540D)) + QString(50000, QLatin1Char('a'));
}

void TestStoreFaults::namesOfEveryKindAreStoredAndShownExactly()
{
    QFETCH(QString, name);
    TempHome home;
    {
        // This game is destroyed at the end of its scope, so the second one has to take the name
        // from the store and not from a window still open.
        PlayableGame game;
        const Dialogs dialogs = game.play(3, name);
        QCOMPARE(dialogs.prompts, 1);
        QCOMPARE(game.form.RnkName->text(), name);
        QCOMPARE(SettingsStore::GetSetting(SettingsKeys::AppName, SettingsKeys::SectionName, SettingsKeys::BestRecordHolder), name);
        QCOMPARE(stored(home.storePath(), SettingsKeys::BestRecord), QStringLiteral("3"));
    }
    {
        // The next start shows it, and the store takes its own file for sound when it writes again.
        PlayableGame game;
        QCOMPARE(game.form.RnkName->text(), name);
        // Four beats the stored 3, which makes the store read and rewrite a file holding the
        // difficult name.
        game.play(4, name);
        QCOMPARE(game.form.RnkName->text(), name);
        QCOMPARE(stored(home.storePath(), SettingsKeys::BestRecord), QStringLiteral("4"));
    }
    // Checked after both writes: a copy here would mean that the store took its own escaped output
    // for damage.
    QCOMPARE(keptCopies(home), QStringList());
}

// The tests create the game's window, so they need the application object with window support that
// this macro sets up.
QTEST_MAIN(TestStoreFaults)
#include "test_StoreFaults.moc"
