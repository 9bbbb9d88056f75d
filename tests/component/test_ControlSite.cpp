// SPDX-License-Identifier: MIT
// Creation by class identifier and late-bound calls: every failure is a clear Failure, never a crash.
#include "ComponentFixture.h"
#include "ComponentRuntime.h"
#include "ControlSite.h"
#include "Failure.h"
#include "GuidText.h"
#include "RegistryFile.h"

#include <QFileInfo>
#include <QtTest>

#include <thread>

using namespace ComponentFixture;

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
    void unusedLibraryIsUnloadedOnlyWhenItAgrees();

private:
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
    RegistryFile file;
    const QString section = QStringLiteral("class ") + classId();
    file.setValue(section, QStringLiteral("server"), server);
    file.setValue(section, QStringLiteral("threading"), threading);
    file.save(userRegistry(*m_dir));
}

void TestControlSite::creationFailureNamesWhatFailed_data()
{
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    const QString id = classId();
    QTest::newRow("not an identifier") << QStringLiteral("VL_Ver.VL_Ver_Cnt") << "" << "is not a class identifier";
    QTest::newRow("not registered") << id << "" << "is not registered";
    QTest::newRow("missing file") << id << "missing" << "does not exist";
    QTest::newRow("empty file") << id << "empty" << "is empty";
    QTest::newRow("text file") << id << "text" << "is not a loadable library";
    QTest::newRow("relative path") << id << "relative" << "not named by an absolute path";
    QTest::newRow("no entry point") << id << "platform" << "has no entry point DllGetClassObject";
    QTest::newRow("damaged registry") << id << "damaged" << "is damaged at line 2";
    QTest::newRow("free threading") << id << "threading" << "threading model \"Free\"";
    QTest::newRow("class the library refuses") << QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540001}") << "other"
                                               << "0x80040111 (class not available)";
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
    else if (setup == QLatin1String("other")) {
        RegistryFile file;
        file.setValue(QStringLiteral("class ") + clsid, QStringLiteral("server"), libraryFile());
        file.save(userRegistry(*m_dir));
    } else if (setup == QLatin1String("damaged")) {
        QDir().mkpath(QFileInfo(userRegistry(*m_dir)).path());
        QFile file(userRegistry(*m_dir));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[class " + QByteArray(ClassIdText) + "]\n\x01\x02garbage\n");
    }
    try {
        ControlSite site(clsid);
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
    QVERIFY(ComponentRuntime::isLoaded(QFileInfo(libraryFile()).canonicalFilePath()));
}

void TestControlSite::badCallsFailWithMemberAndResult_data()
{
    QTest::addColumn<qint32>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("message");
    const QVariant modal = QVariant::fromValue<qint16>(0);
    QTest::newRow("unknown member") << qint32(0x60030001) << QVariantList{QString(), QString(), modal}
                                    << "member 0x60030001 failed: result 0x80020003";
    QTest::newRow("too few") << VersionMember << QVariantList{QString(), QString()}
                             << "member 0x60030000 failed: result 0x8002000E";
    QTest::newRow("empty for a text") << VersionMember << QVariantList{QVariant(), QString(), modal}
                                      << "member 0x60030000 failed: result 0x80020005";
    QTest::newRow("texts swapped with the flag") << VersionMember << QVariantList{modal, QString(), QString()}
                                                 << "result 0x80020005";
    QTest::newRow("uncarried type") << VersionMember << QVariantList{QString(), QString(), QVariant(1.5)}
                                    << "argument 3 has the type double";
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
        QVERIFY2(failure.message().contains(message, Qt::CaseInsensitive), qPrintable(failure.message()));
    }
    QVERIFY(aboutWindows().isEmpty());
}

void TestControlSite::callFromAnotherThreadIsRefused()
{
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    ControlSite site(classId());
    QString siteMessage;
    Component::Result objectResult = Component::Results::Ok;

    // Straight at the object too, past the site's own check.
    void *raw = ComponentRuntime::createInstance(*GuidText::fromText(classId()), Component::DispatchId);
    auto *dispatch = static_cast<Component::Dispatch *>(raw);
    std::thread worker([&] {
        try {
            site.invoke(VersionMember, {QString(), QString(), QVariant::fromValue<qint16>(0)});
        } catch (const Failure &failure) {
            siteMessage = failure.message();
        }
        std::int16_t modal = 0;
        Component::Variant v[3] = {};
        v[0].type = v[1].type = Component::VariantText;
        v[2].type = Component::VariantInt16;
        v[2].int16 = modal;
        objectResult = dispatch->invoke(VersionMember, {v, 3}, nullptr);
    });
    worker.join();
    dispatch->release();
    QVERIFY2(siteMessage.contains(QStringLiteral("0x8001010E")), qPrintable(siteMessage));
    QCOMPARE(objectResult, Component::Results::WrongThread);

    // An object made and called on a thread without widgets must refuse rather than build a window.
    Component::Result ownThreadResult = Component::Results::Ok;
    std::thread other([&] {
        auto *own = static_cast<Component::Dispatch *>(
            ComponentRuntime::createInstance(*GuidText::fromText(classId()), Component::DispatchId));
        std::int16_t modal = 1;
        Component::Variant v[3] = {};
        v[0].type = v[1].type = Component::VariantText;
        v[2].type = Component::VariantInt16 | Component::VariantByReference;
        v[2].int16Reference = &modal;
        ownThreadResult = own->invoke(VersionMember, {v, 3}, nullptr);
        own->release();
    });
    other.join();
    QCOMPARE(ownThreadResult, Component::Results::WrongThread);
    QVERIFY(aboutWindows().isEmpty());
}

void TestControlSite::otherClassIdentifierIsRefused()
{
    void *object = reinterpret_cast<void *>(1);
    const auto other = *GuidText::fromText(QStringLiteral("{67A0B1E4-D084-11D1-BA4F-444553540000}"));
    QCOMPARE(m_library.getClassObject(&other, &Component::ClassFactoryId, &object), Component::Results::ClassNotAvailable);
    QCOMPARE(object, nullptr);
    const auto mine = *GuidText::fromText(classId());
    QCOMPARE(m_library.getClassObject(&mine, &Component::DispatchId, &object), Component::Results::NoInterface);
    QCOMPARE(object, nullptr);
}

void TestControlSite::canUnloadNowOnlyWithNothingAlive()
{
    const auto clsid = *GuidText::fromText(classId());
    QCOMPARE(m_library.canUnloadNow(), Component::Results::Ok);

    void *raw = nullptr;
    QCOMPARE(m_library.getClassObject(&clsid, &Component::ClassFactoryId, &raw), Component::Results::Ok);
    auto *factory = static_cast<Component::ClassFactory *>(raw);
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False); // the factory itself is held

    void *object = nullptr;
    QCOMPARE(factory->createInstance(nullptr, Component::DispatchId, &object), Component::Results::Ok);
    QCOMPARE(factory->lockServer(true), Component::Results::Ok);
    factory->release();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False); // object and lock

    auto *dispatch = static_cast<Component::Dispatch *>(object);
    dispatch->release();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False); // lock only
    QCOMPARE(m_library.getClassObject(&clsid, &Component::ClassFactoryId, &raw), Component::Results::Ok);
    factory = static_cast<Component::ClassFactory *>(raw);
    factory->lockServer(false);
    factory->release();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::Ok);

    // An open modeless window outlives its control and keeps the library too.
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    {
        ControlSite site(classId());
        site.invoke(VersionMember, {QString(), QString(), QVariant::fromValue<qint16>(0)});
    }
    QCOMPARE(aboutWindows().size(), 1);
    QCOMPARE(m_library.canUnloadNow(), Component::Results::False);
    closeAllAboutWindows();
    QCOMPARE(m_library.canUnloadNow(), Component::Results::Ok);
}

void TestControlSite::unusedLibraryIsUnloadedOnlyWhenItAgrees()
{
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    const QString path = QFileInfo(libraryFile()).canonicalFilePath();
    {
        ControlSite site(classId());
        QVERIFY(ComponentRuntime::isLoaded(path));
        QCOMPARE(ComponentRuntime::freeUnusedLibraries(), 0);
        QVERIFY(ComponentRuntime::isLoaded(path));
    }
    QCOMPARE(ComponentRuntime::freeUnusedLibraries(), 1);
    QVERIFY(!ComponentRuntime::isLoaded(path));
    // Creation after an unload loads it again.
    ControlSite again(classId());
    QVERIFY(ComponentRuntime::isLoaded(path));
}

QTEST_MAIN(TestControlSite)
#include "test_ControlSite.moc"
