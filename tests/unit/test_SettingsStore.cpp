// SPDX-License-Identifier: MIT
// The settings store keeps texts exactly, fails loudly, and never drops what a file holds.
#include "Failure.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
// Runs the settings store against real files, each test in a TempHome of its own that is built
// before the first store call. SaveSettings and GetSetting take an application name, which becomes
// the file name, and a section, which becomes the bracketed group, so the contents written by hand
// here must use the same two names. Reading what is absent gives an empty text, whereas a file
// that exists but cannot be read raises Failure. The tests follow a value to the disk and back,
// then changes made from outside, failures, and what happens to content the store cannot
// represent.
const QString App = QStringLiteral("Velmora");
const QString Section = QStringLiteral("Zandor");

// A file that cannot be opened gives an empty array. Its caller compares with content that is
// never empty, so that failure still shows.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void textsComeBackExactly_data();
    void textsComeBackExactly();
    void absentKeyAndEmptyNames();
    void readsKeysWrittenByOtherPrograms();
    void repeatedReadsSeeEveryChange_data();
    void repeatedReadsSeeEveryChange();
    void storeFailuresAreRaised();
    void malformedFileIsKeptBeforeItIsRewritten_data();
    void malformedFileIsKeptBeforeItIsRewritten();
    void wellFormedFileIsRewrittenInPlace();
    void relativeConfigHomeIsIgnored();
};

// Mostly characters that mean something in an INI file: separators, quotes, escapes, comment
// signs, section brackets and line ends. Each must come back as plain text.
void TestSettingsStore::textsComeBackExactly_data()
{
    QTest::addColumn<QString>("text");
    // A null QString equals an empty one, so either may come back.
    QTest::newRow("empty") << QString();
    QTest::newRow("japanese") << QStringLiteral("山田 太郎");
    QTest::newRow("half-width kana") << QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ");
    QTest::newRow("spaces at both ends") << QStringLiteral("  name  ");
    QTest::newRow("commas") << QStringLiteral("a, b,c");
    QTest::newRow("quotes") << QStringLiteral("\"quoted\" 'single'");
    // Ends in a single backslash, which could swallow a closing quote if it were written
    // unescaped.
    QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\\\x\\");
    QTest::newRow("leading at") << QStringLiteral("@Variant(junk)");
    QTest::newRow("semicolon hash equals") << QStringLiteral("; not # a = comment");
    QTest::newRow("parentheses") << QStringLiteral("(1) [2] {3}");
    QTest::newRow("newlines and tab") << QStringLiteral("line1\nline2\r\n\tend\n");
    QTest::newRow("100000 characters") << QString(100000, QChar(0x540D));
}

void TestSettingsStore::textsComeBackExactly()
{
    QFETCH(QString, text);
    TempHome home;
    SettingsStore::SaveSettings(App, Section, {{QStringLiteral("Rnk(1)"), text}});
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rnk(1)")), text);

    // Read through a file nothing in this process has seen yet, so that the text comes from the disk.
    QVERIFY(QFile::copy(home.storePath(), home.configPath() + QStringLiteral("/Copy.ini")));
    // The application name selects the file, so "Copy" reads Copy.ini.
    QCOMPARE(SettingsStore::GetSetting(QStringLiteral("Copy"), Section, QStringLiteral("Rnk(1)")), text);
}

void TestSettingsStore::absentKeyAndEmptyNames()
{
    TempHome home;
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rec(1)")), QString());
    // Reading must not create the store as a side effect.
    QVERIFY(!QFile::exists(home.storePath()));

    SettingsStore::SaveSettings(App, Section, {{QStringLiteral("Rec(1)"), QStringLiteral("57")}});
    QCOMPARE(SettingsStore::GetSetting(App, QStringLiteral("Other"), QStringLiteral("Rec(1)")), QString());
    // Empty names are treated differently by the two calls: a read finds nothing, a save throws
    // because there is no place to write to.
    QCOMPARE(SettingsStore::GetSetting(QString(), Section, QStringLiteral("Rec(1)")), QString());
    QCOMPARE(SettingsStore::GetSetting(App, QString(), QStringLiteral("Rec(1)")), QString());
    QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(QString(), Section, {{QStringLiteral("k"), QStringLiteral("v")}}));
    QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(App, QString(), {{QStringLiteral("k"), QStringLiteral("v")}}));
    // The refused saves must have left the stored value alone.
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rec(1)")), QStringLiteral("57"));
}

void TestSettingsStore::readsKeysWrittenByOtherPrograms()
{
    TempHome home;
    // Here the parentheses stand bare in the keys, while a later test writes them as %28 and %29;
    // both forms must be found. The unquoted comma must not split "Alice, Bob" into a list.
    home.writeStore("[Zandor]\nRec(1)=57\nRnk(1)=Alice, Bob\nMouseSet=Right\n");
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rec(1)")), QStringLiteral("57"));
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rnk(1)")), QStringLiteral("Alice, Bob"));
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("MouseSet")), QStringLiteral("Right"));

    // A change made behind the store's back is seen at the next read.
    QTest::qWait(20);
    // Shorter than the first content and written after a pause, so size and time both tell that it
    // is new. The next test takes away the help of the size.
    home.writeStore("[Zandor]\nRec(1)=58\nMouseSet=Left\n");
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("MouseSet")), QStringLiteral("Left"));
}

// "Lefty" and "Right" have the same length, so the file stays at 24 bytes (9 for the section line,
// 15 for the key line) and a check of the size alone would miss the change.
void TestSettingsStore::repeatedReadsSeeEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rewritten in place, same size") << QStringLiteral("in place") << QStringLiteral("Right");
    QTest::newRow("replaced by a file of the same size") << QStringLiteral("replaced") << QStringLiteral("Right");
    QTest::newRow("removed") << QStringLiteral("removed") << QString();
    QTest::newRow("written by the store") << QStringLiteral("saved") << QStringLiteral("Right");
}

void TestSettingsStore::repeatedReadsSeeEveryChange()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    TempHome home;
    home.writeStore("[Zandor]\nMouseSet=Lefty\n");
    // Reads of a file that has stood still a while are the ones answered without reading it again.
    QTest::qWait(150);
    // Several reads, so that the later ones can come from what the store remembers; that memory is
    // what the change below must invalidate.
    for (int read = 0; read < 3; ++read)
        QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("MouseSet")), QStringLiteral("Lefty"));

    if (change == QLatin1String("in place")) {
        // ReadWrite does not truncate: the same file keeps its size and only its bytes and times
        // change. It is closed at the end of the branch, before the next read.
        QFile file(home.storePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write("[Zandor]\nMouseSet=Right\n"), qint64(24));
    } else if (change == QLatin1String("replaced")) {
        const QString next = home.storePath() + QStringLiteral(".new");
        QFile file(next);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("[Zandor]\nMouseSet=Right\n"), qint64(24));
        // Closed before the rename, so that the complete content is on disk when it takes over the
        // name.
        file.close();
        // The system call replaces an existing target, which QFile::rename refuses to do. The
        // store then finds another file under the same name and of the same size.
        QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(home.storePath()).constData()), 0);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(home.storePath()));
    } else {
        SettingsStore::SaveSettings(App, Section, {{QStringLiteral("MouseSet"), QStringLiteral("Right")}});
    }
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("MouseSet")), expected);
    // Once the file has stood still again, an answer from memory is possible again; it must be the
    // new value and not the old one.
    QTest::qWait(150);
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("MouseSet")), expected);
}

void TestSettingsStore::storeFailuresAreRaised()
{
    {
        // The configuration folder cannot be made: its parent is a plain file.
        TempHome home;
        QFile blocker(home.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Set after TempHome has been built, so that this value is the one in force. A folder
        // below a plain file cannot be created by any user, the super-user included.
        qputenv("XDG_CONFIG_HOME", (blocker.fileName() + QStringLiteral("/config")).toLocal8Bit());
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(App, Section, {{QStringLiteral("k"), QStringLiteral("v")}}));
        // No store can exist at such a place, so a read finds nothing and does not throw.
        QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("k")), QString());
    }
    {
        // The store file is not a file at all.
        TempHome home;
        // Makes a folder under the store's own file name. Unlike an absent store, this has to
        // raise Failure on reading as well.
        QVERIFY(QDir().mkpath(home.storePath()));
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::GetSetting(App, Section, QStringLiteral("k")));
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(App, Section, {{QStringLiteral("k"), QStringLiteral("v")}}));
    }
    // QSKIP leaves the whole function, so the cases that do not depend on permissions have to
    // stand above it.
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind the super-user");
    {
        TempHome home;
        home.writeStore("[Zandor]\nRec%281%29=57\n");
        // The folder remains writable, so putting a new file in its place would succeed; the
        // file's own read-only mode must be enough to refuse the save. The old 57 stays readable.
        QFile::setPermissions(home.storePath(), QFileDevice::ReadOwner);
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(App, Section, {{QStringLiteral("Rec(1)"), QStringLiteral("60")}}));
        QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rec(1)")), QStringLiteral("57"));

        // The value was read a moment ago, yet now neither the remembered 57 nor an empty text
        // will do: the read must throw.
        QFile::setPermissions(home.storePath(), QFileDevice::WriteOwner);
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::GetSetting(App, Section, QStringLiteral("Rec(1)")));
    }
    {
        // Now the folder refuses instead of the file: it can be entered and listed, but no store
        // can be created in it.
        TempHome home;
        QFile::setPermissions(home.configPath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(Failure, SettingsStore::SaveSettings(App, Section, {{QStringLiteral("k"), QStringLiteral("v")}}));
        // Given back before home is destroyed, because entries cannot be deleted from a folder
        // without write permission.
        QFile::setPermissions(home.configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// Each content holds something that a rewrite from keys and values alone would lose. A comment
// counts too, though INI files commonly have them.
void TestSettingsStore::malformedFileIsKeptBeforeItIsRewritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("line without a key") << QByteArray("[Zandor]\nRec(1)=57\nwritten by hand\n");
    QTest::newRow("comment") << QByteArray("; my best ever\n[Zandor]\nRec(1)=57\n");
    QTest::newRow("broken section") << QByteArray("[Zandor\nRec(1)=57\n");
    // Lengths are given explicitly so that the bytes are taken as counted: 4 of junk, 9 and 10 for
    // the two lines make 23. In the next row 19 bytes of text and 3 zero bytes make 22, and
    // without the length the zeros would be cut off.
    QTest::newRow("binary junk") << QByteArray("\x01\x02\xff\xfe[Zandor]\nRec(1)=57\n", 23);
    QTest::newRow("nul bytes") << QByteArray("[Zandor]\nRec(1)=57\n\0\0\0", 22);
}

void TestSettingsStore::malformedFileIsKeptBeforeItIsRewritten()
{
    QFETCH(QByteArray, content);
    TempHome home;
    home.writeStore(content);
    // Saves a key that none of the contents has; the save must succeed despite the bad file.
    SettingsStore::SaveSettings(App, Section, {{QStringLiteral("MouseSet"), QStringLiteral("Right")}});
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("MouseSet")), QStringLiteral("Right"));

    // The end of the kept file's name is not fixed here, hence the pattern. Exactly one copy may
    // exist, and it must match the old content byte for byte.
    const QStringList kept = QDir(home.configPath()).entryList({QStringLiteral("Velmora.ini.unreadable-*")});
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readAll(home.configPath() + QLatin1Char('/') + kept.first()), content);
}

void TestSettingsStore::wellFormedFileIsRewrittenInPlace()
{
    TempHome home;
    home.writeStore("[Zandor]\nRec(1)=57\n\n[Other]\nkey=value\n");
    SettingsStore::SaveSettings(App, Section, {{QStringLiteral("Rnk(1)"), QStringLiteral("Alice")}});
    // The pattern is wider than the one for kept copies, so a leftover working file beside the
    // store would show as well.
    QCOMPARE(QDir(home.configPath()).entryList({QStringLiteral("Velmora.ini.*")}), QStringList());
    QCOMPARE(SettingsStore::GetSetting(App, Section, QStringLiteral("Rec(1)")), QStringLiteral("57"));
    // Saving one key must preserve the other keys of its section and the other sections.
    QCOMPARE(SettingsStore::GetSetting(App, QStringLiteral("Other"), QStringLiteral("key")), QStringLiteral("value"));
}

void TestSettingsStore::relativeConfigHomeIsIgnored()
{
    // A relative XDG_CONFIG_HOME would give each working folder its own record.
    TempHome home;
    QTemporaryDir work;
    // The working folder belongs to the whole process, and this one is deleted with work, so the
    // old one is restored before the checks.
    const QString oldWork = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    qputenv("XDG_CONFIG_HOME", "relative/config");
    SettingsStore::SaveSettings(App, Section, {{QStringLiteral("Rec(1)"), QStringLiteral("57")}});
    QDir::setCurrent(oldWork);
    // The relative value is passed over in favour of .config in the home folder.
    QCOMPARE(SettingsStore::filePath(App), home.path() + QStringLiteral("/.config/Velmora.ini"));
    QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("/.config/Velmora.ini")));
    // Hidden entries are listed too; even an empty "relative" folder would fail this.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_SettingsStore.moc"
