// SPDX-License-Identifier: MIT
// Self-registration reports a status for every kind of bad file and never takes the program down.
#include "DllSelfRegister.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

class TestDllSelfRegister : public QObject
{
    Q_OBJECT

private slots:
    void statusForEveryKindOfFile_data();
    void statusForEveryKindOfFile();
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
    QCOMPARE(QFile::exists(home.configPath() + QStringLiteral("/zndr/components.json")),
             status == SelfRegisterStatus::Ok);
}

QTEST_GUILESS_MAIN(TestDllSelfRegister)
#include "test_DllSelfRegister.moc"
