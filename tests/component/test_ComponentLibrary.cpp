// SPDX-License-Identifier: MIT
// Creation by class identifier and late-bound calls: every failure is a clear message, never a crash.
#include "ComponentFixture.h"
#include "ComponentLibrary.h"

#include <QtTest>

#include <thread>

using namespace ComponentFixture;

// Every test starts with an empty registry of its own and registers what it needs, either through
// the library's entry point or by writing a layer by hand. The entry points are loaded once, when
// the test object is built.
class TestComponentLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void creationFailureNamesWhatFailed_data();
    void creationFailureNamesWhatFailed();
    void badCallsFailWithTheReason_data();
    void badCallsFailWithTheReason();
    void callFromAnotherThreadIsRefused();
    void otherClassIdentifierIsRefused();
    void canUnloadNowOnlyWithNothingAlive();

private:
    void registerServer(const QString &server, const QString &threading = QStringLiteral("Apartment"));
    std::unique_ptr<QTemporaryDir> m_dir;
    Entries m_library = entries();
};

void TestComponentLibrary::init()
{
    // Replacing the pointer deletes the previous test's directory, so no registration carries
    // over.
    m_dir = std::make_unique<QTemporaryDir>();
    useTemporaryRegistry(*m_dir);
}

void TestComponentLibrary::cleanup()
{
    closeAllAboutWindows();
}

// Writes the entry directly, which allows servers and threading models that the library would not
// register for itself.
void TestComponentLibrary::registerServer(const QString &server, const QString &threading)
{
    writeLayer(userRegistry(*m_dir), layerNaming(server, threading));
}

// The setup word picks the faulty registration, and an empty one writes none. The message is only
// the part of the text that names the cause.
void TestComponentLibrary::creationFailureNamesWhatFailed_data()
{
    QTest::addColumn<QUuid>("clsid");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("not registered") << ClassId << "" << "クラス {67A0B1E5-D084-11D1-BA4F-444553540000} は登録されていません";
    QTest::newRow("file gone") << ClassId << "missing" << "gone.ocx がありません";
    QTest::newRow("empty file") << ClassId << "empty" << "empty.ocx は空です";
    QTest::newRow("text file") << ClassId << "text" << "ライブラリとして読み込めません";
    QTest::newRow("relative path") << ClassId << "relative" << "\"VLVer.ocx\" は絶対パスで指定されていません";
    QTest::newRow("no entry point") << ClassId << "platform" << "エントリ ポイント DllGetClassObject がありません";
    QTest::newRow("damaged registry") << ClassId << "damaged" << "components.json は壊れています";
    QTest::newRow("free threading") << ClassId << "threading" << "スレッド モデル \"Free\" には対応していません";
    // The class is registered with a working library, so the refusal comes from the library
    // itself: the identifier differs from its own in the last digit.
    QTest::newRow("class the library refuses") << QUuid::fromString(QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540001}")) << "other"
                                               << "クラス {67A0B1E5-D084-11D1-BA4F-444553540001} を作れません";
}

void TestComponentLibrary::creationFailureNamesWhatFailed()
{
    QFETCH(QUuid, clsid);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    const QString empty = m_dir->path() + QStringLiteral("/empty.ocx");
    // Opening for writing creates the file with zero bytes, and the temporary QFile closes it at
    // the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // Each branch gives a registry with one fault. A text file fails to load at all, while the
    // platform library loads but has no DllGetClassObject.
    if (setup == QLatin1String("missing"))
        registerServer(m_dir->path() + QStringLiteral("/gone.ocx"));
    else if (setup == QLatin1String("empty"))
        registerServer(empty);
    else if (setup == QLatin1String("text"))
        registerServer(QStringLiteral(VLVER_TYPELIB_SOURCE));
    else if (setup == QLatin1String("relative"))
        registerServer(QStringLiteral("VLVer.ocx"));
    else if (setup == QLatin1String("platform"))
        registerServer(QStringLiteral(PLATFORM_FILE));
    else if (setup == QLatin1String("threading"))
        registerServer(libraryFile(), QStringLiteral("Free"));
    else if (setup == QLatin1String("other"))
        writeLayer(userRegistry(*m_dir), layerNaming(libraryFile(), QStringLiteral("Apartment"), ComponentRegistry::key(clsid)));
    else if (setup == QLatin1String("damaged"))
        writeLayer(userRegistry(*m_dir), "{\"classes\": [\x01\x02garbage\n");
    // Contains is used because the full message can hold a path that changes with each run. If
    // nothing is thrown, the text is empty and the check fails.
    const QString failure = failureOf([&] { ComponentLibrary::createControl(clsid); });
    QVERIFY2(failure.contains(message), qPrintable(failure));
}

void TestComponentLibrary::badCallsFailWithTheReason_data()
{
    QTest::addColumn<qint32>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("message");
    const QVariant modal = QVariant::fromValue<qint16>(0);
    const QString types = QStringLiteral("Version の引数は文字列、文字列、16 ビット整数の 3 つです。");
    QTest::newRow("unknown member") << qint32(0x60030001) << QVariantList{QString(), QString(), modal} << "メンバー 0x60030001 はありません。";
    QTest::newRow("too few") << VersionMember << QVariantList{QString(), QString()} << types;
    // An invalid variant is not the same as an empty string: QString() is a valid text, QVariant()
    // is not.
    QTest::newRow("empty for a text") << VersionMember << QVariantList{QVariant(), QString(), modal} << types;
    QTest::newRow("texts swapped with the flag") << VersionMember << QVariantList{modal, QString(), QString()} << types;
    // The value 1 would fit into 16 bits, but the type has to match exactly.
    QTest::newRow("an int for the flag") << VersionMember << QVariantList{QString(), QString(), 1} << types;
}

void TestComponentLibrary::badCallsFailWithTheReason()
{
    QFETCH(qint32, member);
    QFETCH(QVariantList, args);
    QFETCH(QString, message);
    // The registration and the control are sound here, so the failure can come only from invoke().
    m_library.registerServer();
    const std::unique_ptr<Component::Control> control = ComponentLibrary::createControl(ClassId);
    QCOMPARE(failureOf([&] { control->invoke(member, args); }), message);
    // A refused call must not leave a half-built window behind.
    QVERIFY(aboutWindows().isEmpty());
}

void TestComponentLibrary::callFromAnotherThreadIsRefused()
{
    // Widgets exist only on the application's thread: a call from any other must refuse
    // rather than build a window there.
    m_library.registerServer();
    const std::unique_ptr<Component::Control> control = ComponentLibrary::createControl(ClassId);
    QString message;
    // The failure is caught inside the worker, because an exception that leaves a std::thread's
    // function ends the process.
    std::thread worker([&] {
        QVariantList args{QString(), QString(), QVariant::fromValue<qint16>(1)};
        message = failureOf([&] { control->invoke(VersionMember, args); });
    });
    // The message may be read only after the join, since the worker writes it without a lock.
    worker.join();
    QCOMPARE(message, QStringLiteral("Version はアプリケーションのスレッドからしか呼べません。"));
    QVERIFY(aboutWindows().isEmpty());
}

void TestComponentLibrary::otherClassIdentifierIsRefused()
{
    // One identifier differs from the real one in its first group, E4 for E5, and the other is
    // null. Refusal at this level is a null factory, not an exception.
    for (const char *id : {"{67A0B1E4-D084-11D1-BA4F-444553540000}", "{00000000-0000-0000-0000-000000000000}"})
        QCOMPARE(m_library.getClassObject(QUuid::fromString(QLatin1String(id))), nullptr);
    QVERIFY(m_library.getClassObject(ClassId));
}

// Walks through what keeps the library loaded, one cause at a time: a control, a lock and an open
// window. It relies on the earlier tests having released theirs.
void TestComponentLibrary::canUnloadNowOnlyWithNothingAlive()
{
    QVERIFY(m_library.canUnloadNow());
    Component::Factory *factory = m_library.getClassObject(ClassId);
    QVERIFY(m_library.canUnloadNow()); // a factory is no object

    std::unique_ptr<Component::Control> control = factory->create();
    factory->lock(true);
    QVERIFY(!m_library.canUnloadNow()); // object and lock
    control.reset();
    QVERIFY(!m_library.canUnloadNow()); // lock only
    factory->lock(false);
    factory->lock(false); // an unlock too many changes nothing
    QVERIFY(m_library.canUnloadNow());
    // If the extra unlock had taken a shared count to -1, this object would bring it to 0 and the
    // library would wrongly report that it can be unloaded.
    control = factory->create();
    QVERIFY(!m_library.canUnloadNow()); // object only
    control.reset();

    // An open modeless window outlives its control and keeps the library too.
    m_library.registerServer();
    {
        // The control dies at the end of this block, so afterwards the window alone holds the
        // library.
        const std::unique_ptr<Component::Control> shown = ComponentLibrary::createControl(ClassId);
        QVariantList args{QString(), QString(), QVariant::fromValue<qint16>(0)};
        shown->invoke(VersionMember, args);
    }
    QCOMPARE(aboutWindows().size(), 1);
    QVERIFY(!m_library.canUnloadNow());
    // Waits until the window is really destroyed; only then may the library be unloaded.
    closeAllAboutWindows();
    QVERIFY(m_library.canUnloadNow());
}

QTEST_MAIN(TestComponentLibrary)
#include "test_ComponentLibrary.moc"
