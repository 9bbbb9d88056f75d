// SPDX-License-Identifier: MIT
// The registry file format and identifier texts: what is written reads back, damage is named.
#include "Failure.h"
#include "GuidText.h"
#include "RegistryFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Checks two text formats: class identifiers in braces, converted to and from their binary fields
// by GuidText, and the sectioned key=value file that RegistryFile saves and loads. The round trip
// of values goes through the public calls, whereas damaged inputs are written as raw bytes to a
// file and then loaded. No state is shared between the tests; those that need a file make their
// own temporary folder.
class TestRegistryFile : public QObject
{
    Q_OBJECT

private slots:
    void guidTextRoundTrip();
    void guidTextRejects_data();
    void guidTextRejects();
    void valuesSurviveSaveAndLoad();
    void damagedFileIsNamedWithItsLine_data();
    void damagedFileIsNamedWithItsLine();
    void absentFileReadsEmpty();
    void namesTheFormatCannotHoldAreRefused();
};

void TestRegistryFile::guidTextRoundTrip()
{
    const QString text = QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540000}");
    const auto guid = GuidText::fromText(text);
    QVERIFY(guid);
    QCOMPARE(guid->data1, 0x67A0B1E5u);
    QCOMPARE(guid->data2, quint16(0xD084));
    QCOMPARE(guid->data3, quint16(0x11D1));
    // The eight bytes of data4 join the last two groups of the text: BA4F gives the first two and
    // 444553540000 the other six, so index 7 is the final 00.
    QCOMPARE(guid->data4[0], quint8(0xBA));
    QCOMPARE(guid->data4[7], quint8(0x00));
    QCOMPARE(GuidText::toText(*guid), text);
    // Lower case reads the same and is written upper case.
    QCOMPARE(GuidText::toText(*GuidText::fromText(text.toLower())), text);
}

void TestRegistryFile::guidTextRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("no braces") << QStringLiteral("67A0B1E5-D084-11D1-BA4F-444553540000");
    QTest::newRow("short") << QStringLiteral("{67A0B1E5-D084-11D1-BA4F-44455354000}");
    QTest::newRow("dash moved") << QStringLiteral("{67A0B1E5D-084-11D1-BA4F-444553540000}");
    QTest::newRow("non-hex") << QStringLiteral("{67A0B1E5-D084-11D1-BA4F-44455354000G}");
    // Has the right length, but many number parsers accept a leading sign, so +7A0B1E5 must be
    // refused and not read as a number.
    QTest::newRow("sign") << QStringLiteral("{+7A0B1E5-D084-11D1-BA4F-444553540000}");
}

void TestRegistryFile::guidTextRejects()
{
    QFETCH(QString, text);
    QVERIFY(!GuidText::fromText(text));
}

void TestRegistryFile::valuesSurviveSaveAndLoad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folders deep/er do not exist yet, so save has to create them.
    const QString path = dir.path() + QStringLiteral("/deep/er/components.reg");
    RegistryFile file;
    file.setValue(QStringLiteral("class {X}"), QStringLiteral("server"), QStringLiteral("/a b/VLVer.ocx"));
    // Holds characters that could break a plain line: a backslash, a line feed, a tab, an equals
    // sign, a control character and a space at the end.
    file.setValue(QStringLiteral("class {X}"), QStringLiteral("odd"), QStringLiteral("back\\slash\nnew line\ttab=eq \x01 "));
    file.setValue(QStringLiteral("class {X}"), QStringLiteral("empty"), QString());
    file.setValue(QStringLiteral("progid Ä.ü"), QStringLiteral("class"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));
    file.save(path);

    QCOMPARE(RegistryFile::load(path), file);
    // Reads the text itself as well, so the test does not rest on operator== alone.
    QCOMPARE(RegistryFile::load(path).value(QStringLiteral("class {X}"), QStringLiteral("odd")),
             QStringLiteral("back\\slash\nnew line\ttab=eq \x01 "));
    // The replacement is atomic: no temporary file is left beside it.
    QCOMPARE(QDir(dir.path() + QStringLiteral("/deep/er")).entryList(QDir::Files), QStringList{QStringLiteral("components.reg")});

    file.removeSection(QStringLiteral("class {X}"));
    file.save(path);
    QCOMPARE(RegistryFile::load(path).sections(), QStringList{QStringLiteral("progid Ä.ü")});
}

void TestRegistryFile::damagedFileIsNamedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::newRow("value before any section") << QByteArray("# c\nkey=value\n") << 2;
    QTest::newRow("unclosed header") << QByteArray("[class {X}]\na=1\n[class\n") << 3;
    QTest::newRow("no equals sign") << QByteArray("[s]\njust words\n") << 2;
    QTest::newRow("bad key") << QByteArray("[s]\nk y=1\n") << 2;
    QTest::newRow("bad escape") << QByteArray("[s]\n\nk=\\q\n") << 3;
    QTest::newRow("trailing backslash") << QByteArray("[s]\nk=abc\\\n") << 2;
    QTest::newRow("empty section name") << QByteArray("[]\n") << 1;
    QTest::newRow("not UTF-8") << QByteArray("[s]\nk=\xff\xfe\n") << 1;
    // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
    // The length 10 keeps the three NUL bytes at the end: 4 + 3 + 3.
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << 1;
}

void TestRegistryFile::damagedFileIsNamedWithItsLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/components.reg");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    try {
        RegistryFile::load(path);
        QFAIL("a damaged registry was read");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(path), qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(QStringLiteral("line %1").arg(line)), qPrintable(failure.message()));
    }
}

void TestRegistryFile::absentFileReadsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(RegistryFile::load(dir.path() + QStringLiteral("/none.reg")).sections().isEmpty());
}

void TestRegistryFile::namesTheFormatCannotHoldAreRefused()
{
    RegistryFile file;
    // Each of the three names would change how the file reads back: ] ends a header early, a line
    // feed splits it, and = cuts the key short.
    QVERIFY_THROWS_EXCEPTION(Failure, file.setValue(QStringLiteral("a]b"), QStringLiteral("k"), QString()));
    QVERIFY_THROWS_EXCEPTION(Failure, file.setValue(QStringLiteral("line\nbreak"), QStringLiteral("k"), QString()));
    QVERIFY_THROWS_EXCEPTION(Failure, file.setValue(QStringLiteral("s"), QStringLiteral("a=b"), QString()));
    // The last call named a valid section, so a refused key must not leave that section behind
    // empty.
    QVERIFY(file.sections().isEmpty());
}

QTEST_GUILESS_MAIN(TestRegistryFile)
#include "test_RegistryFile.moc"
