// SPDX-License-Identifier: MIT
// Creation by class identifier and late-bound calls: every failure is a clear Failure, never a crash.
#include "ComponentFixture.h"
#include "ControlSite.h"
#include "Failure.h"

#include <QtTest>

#include <thread>

using namespace ComponentFixture;

// Drives the control library as a container would, first through ControlSite and then through the
// bare entry points in m_library. init gives each test function and data row a fresh registry
// folder, and a test then puts an entry there, by the library's own registerServer or by a layer
// written directly, before it creates a site. Failures are checked by their text, windows through
// aboutWindows. cleanup closes windows left open, because an open one keeps the library in use and
// would spoil the unload test.
class TestControlSite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void creationFailureNamesWhatFailed_data();
    void creationFailureNamesWhatFailed();
    void registeredClassIsCreated();
    void badCallsFailWithMemberAndResult_data();
    void badCallsFailWithMemberAndResult();
    void callFromAnotherThreadIsRefused();
    void otherClassIdentifierIsRefused();
    void canUnloadNowOnlyWithNothingAlive();

private:
    // Writes the user layer by hand instead of letting the library register itself, so a test can
    // name a file that is gone, empty or no library at all, or a threading model other than the
    // library's own.
    void registerServer(const QString &server, const QString &threading = QStringLiteral("Apartment"));
    std::unique_ptr<QTemporaryDir> m_dir;
    Entries m_library = entries();
};

void TestControlSite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    useTemporaryRegistry(*m_dir);
}

void TestControlSite::cleanup()
{
    closeAllAboutWindows();
}

void TestControlSite::registerServer(const QString &server, const QString &threading)
{
    writeLayer(userRegistry(*m_dir), layerNaming(server, threading));
}

void TestControlSite::creationFailureNamesWhatFailed_data()
{
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    const QString id = classId();
    // An empty setup writes no layer, so the first two rows differ in the identifier alone: a
    // ProgID is refused as text, while a well-formed identifier gets as far as the lookup and is
    // not found.
    QTest::newRow("not an identifier") << QStringLiteral("VL_Ver.VL_Ver_Cnt") << "" << "\"VL_Ver.VL_Ver_Cnt\" はクラス識別子ではありません";
    QTest::newRow("not registered") << id << "" << "クラス {67A0B1E5-D084-11D1-BA4F-444553540000} は登録されていません";
    QTest::newRow("file gone") << id << "missing" << "gone.ocx がありません";
    QTest::newRow("empty file") << id << "empty" << "empty.ocx は空です";
    QTest::newRow("text file") << id << "text" << "ライブラリとして読み込めません";
    QTest::newRow("relative path") << id << "relative" << "\"VLVer.ocx\" は絶対パスで指定されていません";
    QTest::newRow("no entry point") << id << "platform" << "エントリ ポイント DllGetClassObject がありません";
    QTest::newRow("damaged registry") << id << "damaged" << "components.json は壊れています";
    QTest::newRow("free threading") << id << "threading" << "スレッド モデル \"Free\" には対応していません";
    // The layer maps this foreign identifier to the real library, so lookup and loading succeed
    // and the refusal comes from the library itself: 0x80040111 is the standard result for a class
    // that is not available.
    QTest::newRow("class the library refuses") << QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540001}") << "other"
                                               << "クラス {67A0B1E5-D084-11D1-BA4F-444553540001} を作れません（結果 0x80040111）";
}

void TestControlSite::creationFailureNamesWhatFailed()
{
    QFETCH(QString, clsid);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    const QString empty = m_dir->path() + QStringLiteral("/empty.ocx");
    QFile(empty).open(QIODevice::WriteOnly);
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
        writeLayer(userRegistry(*m_dir), layerNaming(libraryFile(), QStringLiteral("Apartment"), clsid));
    else if (setup == QLatin1String("damaged"))
        writeLayer(userRegistry(*m_dir), "{\"classes\": [\x01\x02garbage\n");
    try {
        ControlSite site(clsid);
        // QFAIL leaves the test function and does not raise a Failure, so an unexpected success
        // cannot be taken for the expected error.
        QFAIL("a control was created");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
    }
}

void TestControlSite::registeredClassIsCreated()
{
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    ControlSite site(classId());
    QVERIFY(site.extent());
}

void TestControlSite::badCallsFailWithMemberAndResult_data()
{
    QTest::addColumn<qint32>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("message");
    // The flag has to be a 16-bit value, as the type library's short asks; the last row passes 1
    // as a plain int and expects a type mismatch, 0x80020005.
    const QVariant modal = QVariant::fromValue<qint16>(0);
    QTest::newRow("unknown member") << qint32(0x60030001) << QVariantList{QString(), QString(), modal}
                                    << "メンバー 0x60030001 の呼び出しに失敗しました（結果 0x80020003）";
    QTest::newRow("too few") << VersionMember << QVariantList{QString(), QString()}
                             << "メンバー 0x60030000 の呼び出しに失敗しました（結果 0x8002000E）";
    QTest::newRow("empty for a text") << VersionMember << QVariantList{QVariant(), QString(), modal} << "結果 0x80020005";
    QTest::newRow("texts swapped with the flag") << VersionMember << QVariantList{modal, QString(), QString()} << "結果 0x80020005";
    QTest::newRow("an int for the flag") << VersionMember << QVariantList{QString(), QString(), 1} << "結果 0x80020005";
}

void TestControlSite::badCallsFailWithMemberAndResult()
{
    QFETCH(qint32, member);
    QFETCH(QVariantList, args);
    QFETCH(QString, message);
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    ControlSite site(classId());
    try {
        site.invoke(member, args);
        QFAIL("the call succeeded");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
    }
    QVERIFY(aboutWindows().isEmpty());
}

void TestControlSite::callFromAnotherThreadIsRefused()
{
    // Widgets exist only on the application's thread: a call from any other must refuse
    // rather than build a window there.
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    ControlSite site(classId());
    QString message;
    std::thread worker([&] {
        QVariantList args{QString(), QString(), QVariant::fromValue<qint16>(1)};
        // An exception that leaves a thread's function ends the program, so the Failure is caught
        // inside the worker and its text is handed out instead.
        try {
            site.invoke(VersionMember, args);
        } catch (const Failure &failure) {
            message = failure.message();
        }
    });
    // message is written by the worker; join orders that write before the reads below.
    worker.join();
    QVERIFY2(message.contains(QStringLiteral("0x8001010E")), qPrintable(message));
    QVERIFY(aboutWindows().isEmpty());
}

void TestControlSite::otherClassIdentifierIsRefused()
{
    // Starts as a non-null value so that the null check shows the library cleared the pointer
    // itself.
    void *object = reinterpret_cast<void *>(1);
    // Differs from the class identifier in one digit, E4 for E5, and is the identifier the type
    // library gives to the interface _VL_Ver_Cnt.
    const QUuid other = QUuid::fromString(QStringLiteral("{67A0B1E4-D084-11D1-BA4F-444553540000}"));
    QCOMPARE(m_library.getClassObject(&other, &Component::ClassFactoryId, &object), Component::Results::ClassNotAvailable);
    QCOMPARE(object, nullptr);
    const QUuid mine = QUuid::fromString(classId());
    QCOMPARE(m_library.getClassObject(&mine, &Component::DispatchId, &object), Component::Results::NoInterface);
    QCOMPARE(object, nullptr);
}

void TestControlSite::canUnloadNowOnlyWithNothingAlive()
{
    const QUuid clsid = QUuid::fromString(classId());
    QCOMPARE(m_library.canUnloadNow(), Component::Results::Ok);

    void *raw = nullptr;
    QCOMPARE(m_library.getClassObject(&clsid, &Component::ClassFactoryId, &raw), Component::Results::Ok);
    auto *factory = static_cast<Component::ClassFactory *>(raw);
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False); // the factory itself is held

    void *object = nullptr;
    QCOMPARE(factory->createInstance(nullptr, Component::DispatchId, &object), Component::Results::Ok);
    QCOMPARE(factory->lockServer(true), Component::Results::Ok);
    // Takes away the first of three holds; the object and the lock remain. The object goes next,
    // so the last False before the unlocking comes from the lock alone.
    factory->release();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False); // object and lock

    static_cast<Component::Dispatch *>(object)->release();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False); // lock only
    // The first factory is gone, so a new one is asked for to undo its lock; this works because
    // the lock count belongs to the library and not to one factory.
    QCOMPARE(m_library.getClassObject(&clsid, &Component::ClassFactoryId, &raw), Component::Results::Ok);
    factory = static_cast<Component::ClassFactory *>(raw);
    factory->lockServer(false);
    factory->lockServer(false); // an unlock too many changes nothing
    factory->release();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::Ok);

    // An open modeless window outlives its control and keeps the library too.
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    {
        // The inner scope destroys the site before the checks, leaving the window as the remaining
        // hold.
        ControlSite site(classId());
        // Flag 0 asks for a modeless window, so invoke returns while it is still open.
        QVariantList args{QString(), QString(), QVariant::fromValue<qint16>(0)};
        site.invoke(VersionMember, args);
    }
    QCOMPARE(aboutWindows().size(), 1);
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False);
    closeAllAboutWindows();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::Ok);
}

QTEST_MAIN(TestControlSite)
#include "test_ControlSite.moc"
