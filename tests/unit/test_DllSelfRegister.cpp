// SPDX-License-Identifier: MIT
// Self-registration reports a status for every kind of bad file and never takes the program down,
// and a registration it leaves out because nothing changed is never one that a change needed.
#include "DllSelfRegister.h"
#include "TestSupport.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <QtTest>

// Runs DLLSelfRegister against real files and compares both the returned status and the registry
// file it leaves in a temporary home. One table-driven test tries a loadable library and several
// bad files, expecting a registry after success alone. The other registers a private copy twice,
// so that the second run leaves a stamp, then disturbs the registry or the library and checks how
// a third run deals with it. Waits between those runs keep the file times apart.
class TestDllSelfRegister : public QObject
{
    Q_OBJECT

private slots:
    void statusForEveryKindOfFile_data();
    void statusForEveryKindOfFile();
    void changeAfterARegistrationIsRegistered_data();
    void changeAfterARegistrationIsRegistered();
};

void TestDllSelfRegister::statusForEveryKindOfFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<short>("status");
    QTest::newRow("the control library") << "library" << SelfRegisterStatus::Ok;
    QTest::newRow("missing") << "missing" << SelfRegisterStatus::CannotLoad;
    QTest::newRow("empty") << "empty" << SelfRegisterStatus::CannotLoad;
    QTest::newRow("text") << "text" << SelfRegisterStatus::CannotLoad;
    QTest::newRow("truncated library") << "truncated" << SelfRegisterStatus::CannotLoad;
    // The platform library does load, so this row gets past CannotLoad and fails later, for want
    // of the entry point.
    QTest::newRow("library without the entry point") << "noentry" << SelfRegisterStatus::RegistrationFailed;
}

void TestDllSelfRegister::statusForEveryKindOfFile()
{
    QFETCH(QString, kind);
    QFETCH(short, status);
    TempHome home;
    QString path = home.path() + QStringLiteral("/VLVer.ocx");
    QByteArray library;
    {
        QFile real(QStringLiteral(ZNDR_CONTROL_LIBRARY));
        QVERIFY(real.open(QIODevice::ReadOnly));
        library = real.readAll();
    }
    // Captures path by reference, so the bad files land at VLVer.ocx in the temporary home. The
    // library and noentry kinds redirect path instead, and missing leaves it naming a file that
    // was not made.
    auto write = [&](const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    if (kind == QLatin1String("library"))
        path = QStringLiteral(ZNDR_CONTROL_LIBRARY);
    else if (kind == QLatin1String("empty"))
        write(QByteArray());
    else if (kind == QLatin1String("text"))
        write("not a library\n");
    else if (kind == QLatin1String("truncated"))
        write(library.left(20000));
    else if (kind == QLatin1String("noentry"))
        path = QStringLiteral(ZNDR_PLATFORM_LIBRARY);

    QCOMPARE(DLLSelfRegister(QFile::encodeName(path)), status);
    // A failed run must leave no registry at all, not an empty one.
    QCOMPARE(QFile::exists(home.configPath() + QStringLiteral("/zndr/components.json")),
             status == SelfRegisterStatus::Ok);
}

void TestDllSelfRegister::changeAfterARegistrationIsRegistered_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("registry edited in place") << "edit";
    QTest::newRow("registry removed") << "remove";
    QTest::newRow("library replaced") << "replace";
}

void TestDllSelfRegister::changeAfterARegistrationIsRegistered()
{
    QFETCH(QString, change);
    TempHome home;
    const QString library = home.path() + QStringLiteral("/VLVer.ocx");
    const QString registry = home.configPath() + QStringLiteral("/zndr/components.json");
    QVERIFY(QFile::copy(QStringLiteral(ZNDR_CONTROL_LIBRARY), library));
    // File times tell changes apart only across their tick: the files settle between the steps.
    const auto settle = [] { QThread::msleep(150); };
    // A file that cannot be opened reads as empty, which cannot equal the registered bytes, since
    // those are checked to contain the library path.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    settle();
    QCOMPARE(DLLSelfRegister(QFile::encodeName(library)), SelfRegisterStatus::Ok);
    const QByteArray registered = read(registry);
    QVERIFY(registered.contains(QFile::encodeName(library)));
    settle();
    // Nothing changed: this one leaves the stamp that lets the next start skip the load.
    QCOMPARE(DLLSelfRegister(QFile::encodeName(library)), SelfRegisterStatus::Ok);
    QVERIFY(QFile::exists(home.configPath() + QStringLiteral("/zndr/registration.stamp")));
    QCOMPARE(read(registry), registered);

    short expected = SelfRegisterStatus::Ok;
    if (change == QLatin1String("edit")) {
        QFile file(registry);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // replace edits in place, so it works on a copy and registered stays intact for the last
        // comparison. The status alone would not show a missed edit, as Ok is expected here
        // anyway.
        file.write(QByteArray(registered).replace(QFile::encodeName(library), "/gone/VLVer.ocx"));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(registry));
    } else {
        // A new file in its place: the one this process has loaded stays as it is.
        QSaveFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(read(QStringLiteral(ZNDR_CONTROL_LIBRARY)).left(20000));
        QVERIFY(file.commit());
        expected = SelfRegisterStatus::CannotLoad;
    }
    settle();
    QCOMPARE(DLLSelfRegister(QFile::encodeName(library)), expected);
    // After edit or remove the third run must have written the same bytes again; after replace the
    // failed load must have left the earlier entry alone.
    QCOMPARE(read(registry), registered);
}

QTEST_GUILESS_MAIN(TestDllSelfRegister)
#include "test_DllSelfRegister.moc"
