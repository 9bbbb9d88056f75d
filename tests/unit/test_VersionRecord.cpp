// SPDX-License-Identifier: MIT
// The program file carries its version record where standard tools can read it.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Reads the version record out of the built program with objcopy and readelf, which must be found
// on the PATH. The first tool dumps the section into a temporary file, whose key=value lines are
// gathered in a map and compared with the expected fields. The second lists the sections, and the
// flags of this one are picked from its line.
class TestVersionRecord : public QObject
{
    Q_OBJECT

private slots:
    void recordReadsBackFromTheBuiltProgram();
};

void TestVersionRecord::recordReadsBackFromTheBuiltProgram()
{
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("version"));
    QProcess objcopy;
    // The last argument names an output file. Without it objcopy would rewrite the program under
    // test in place.
    objcopy.start(QStringLiteral("objcopy"), {QStringLiteral("--dump-section"), QStringLiteral(".zndr.version=") + dump,
                                              QStringLiteral(ZNDR_PROGRAM), dir.filePath(QStringLiteral("copy"))});
    // Also false if the tool could not be started, so the exit code is looked at only after a real
    // run.
    QVERIFY(objcopy.waitForFinished());
    QCOMPARE(objcopy.exitCode(), 0);
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QMap<QString, QString> record;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splits at the first "=", so a value may contain more of them. Lines with no "=", or with
        // nothing before it, are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            record.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    const QMap<QString, QString> expected{
        {"Language", "0411"},        {"CodePage", "1200"},          {"FileType", "application"},
        {"FileVersionNumber", "1.0.0.1"}, {"ProductVersionNumber", "1.0.0.1"}, {"CompanyName", "Velmora"},
        {"LegalTrademarks", "Velmora"}, {"ProductName", "Zandor"},   {"FileVersion", "1.00.0001"},
        {"ProductVersion", "1.00.0001"}, {"InternalName", "zndr"},   {"OriginalFilename", "zndr.exe"},
    };
    // An absent key yields an empty text, which differs from each expected value, so a missing
    // field fails. Extra fields are allowed.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(record.value(it.key()), it.value());
    QVERIFY(record.value(QStringLiteral("LegalCopyright")).startsWith(QStringLiteral("Copyright")));

    // Read-only: the section is allocated but not writable.
    QProcess readelf;
    // The W keeps each section on a single line, which the search below relies on.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-SW"), QStringLiteral(ZNDR_PROGRAM)});
    QVERIFY(readelf.waitForFinished());
    const QString sections = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    const QString line = sections.split(QLatin1Char('\n')).filter(QStringLiteral(".zndr.version")).value(0);
    QVERIFY2(!line.isEmpty(), "no version section");
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Address, offset, size and entry size stand between the type and the flags, hence 5 further
    // on. Counting from the type matters because "[ 5]" splits into two fields and "[12]" into
    // one.
    const QString flags = fields.value(fields.indexOf(QStringLiteral("PROGBITS")) + 5);
    QVERIFY2(flags.contains(QLatin1Char('A')) && !flags.contains(QLatin1Char('W')), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestVersionRecord)
#include "test_VersionRecord.moc"
