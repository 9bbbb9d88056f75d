// SPDX-License-Identifier: MIT
// Registration of the built control library: exactly its data goes in, and exactly that comes out.
#include "ComponentFixture.h"
#include "ComponentRegistry.h"
#include "ComponentServer.h"
#include "GuidText.h"
#include "RegistryFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace ComponentFixture;

class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void registerWritesEveryValueAndUnregisterRemovesThem();
    void unregisterLeavesOtherEntries();
    void machineScopeWritesOnlyTheMachineLayer();
    void userLayerIsReadBeforeTheMachineLayer();
    void damagedRegistryFailsRegistrationAndIsKept();
    void registrationToolReportsAndExits_data();
    void registrationToolReportsAndExits();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Entries m_library = entries();
};

void TestRegistration::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    useTemporaryRegistry(*m_dir);
}

void TestRegistration::registerWritesEveryValueAndUnregisterRemovesThem()
{
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    const QString path = QFileInfo(libraryFile()).canonicalFilePath();
    const RegistryFile file = RegistryFile::load(userRegistry(*m_dir));
    const QString typeLib = QStringLiteral("{67A0B1E9-D084-11D1-BA4F-444553540000}");

    const QMap<QString, RegistryFile::Values> expected = {
        {QStringLiteral("class {67A0B1E5-D084-11D1-BA4F-444553540000}"),
         {{"name", "VL_Ver_Cnt"},
          {"progid", "VL_Ver.VL_Ver_Cnt"},
          {"server", path},
          {"threading", "Apartment"},
          {"control", "1"},
          {"miscstatus", "148881"},
          {"toolbox", path + QStringLiteral(", 30000")},
          {"typelib", typeLib},
          {"version", "1.0"}}},
        {QStringLiteral("progid VL_Ver.VL_Ver_Cnt"), {{"class", "{67A0B1E5-D084-11D1-BA4F-444553540000}"}}},
        {QStringLiteral("typelib {67A0B1E9-D084-11D1-BA4F-444553540000} 1.0"),
         {{"name", "VL_Ver"},
          {"description", "Velmora VL_Ver version-information control"},
          {"file", path},
          {"flags", "control"}}},
        {QStringLiteral("interface {67A0B1E4-D084-11D1-BA4F-444553540000}"),
         {{"name", "_VL_Ver_Cnt"}, {"typelib", typeLib}, {"version", "1.0"}}},
        {QStringLiteral("interface {67A0B1E6-D084-11D1-BA4F-444553540000}"),
         {{"name", "__VL_Ver_Cnt"}, {"typelib", typeLib}, {"version", "1.0"}}},
    };
    QCOMPARE(file.sections(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(file.values(it.key()), it.value());

    const auto entry = ComponentRegistry::findClass(*GuidText::fromText(classId()));
    QVERIFY(entry);
    QCOMPARE(entry->miscStatus, 0x24591u);
    QVERIFY(entry->control);

    QCOMPARE(m_library.unregisterServer(), Component::Results::Ok);
    QVERIFY(RegistryFile::load(userRegistry(*m_dir)).sections().isEmpty());
    QVERIFY(!ComponentRegistry::findClass(*GuidText::fromText(classId())));
    // Unregistering what is not there is no failure.
    QCOMPARE(m_library.unregisterServer(), Component::Results::Ok);
}

void TestRegistration::unregisterLeavesOtherEntries()
{
    RegistryFile other;
    other.setValue(QStringLiteral("class {11111111-2222-3333-4444-555555555555}"), QStringLiteral("server"), QStringLiteral("/opt/x.ocx"));
    // A ProgID and an interface that someone else now owns under our names stay.
    other.setValue(QStringLiteral("interface {67A0B1E6-D084-11D1-BA4F-444553540000}"), QStringLiteral("typelib"), QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    other.save(userRegistry(*m_dir));
    QCOMPARE(m_library.registerServer(), Component::Results::Ok);
    RegistryFile taken = RegistryFile::load(userRegistry(*m_dir));
    taken.setValue(QStringLiteral("progid VL_Ver.VL_Ver_Cnt"), QStringLiteral("class"), QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    taken.save(userRegistry(*m_dir));

    QCOMPARE(m_library.unregisterServer(), Component::Results::Ok);
    const RegistryFile left = RegistryFile::load(userRegistry(*m_dir));
    QCOMPARE(left.sections(), (QStringList{QStringLiteral("class {11111111-2222-3333-4444-555555555555}"),
                                           QStringLiteral("progid VL_Ver.VL_Ver_Cnt")}));
}

void TestRegistration::machineScopeWritesOnlyTheMachineLayer()
{
    ComponentRegistry::setWriteScope(ComponentRegistry::Scope::Machine);
    const Component::Result result = m_library.registerServer();
    ComponentRegistry::setWriteScope(ComponentRegistry::Scope::User);
    QCOMPARE(result, Component::Results::Ok);
    QVERIFY(!QFile::exists(userRegistry(*m_dir)));
    const auto entry = ComponentRegistry::findClass(*GuidText::fromText(classId()));
    QVERIFY(entry);
    QCOMPARE(entry->layerFile, ComponentRegistry::machineFile());
}

void TestRegistration::userLayerIsReadBeforeTheMachineLayer()
{
    const QString clsid = QStringLiteral("class {67A0B1E5-D084-11D1-BA4F-444553540000}");
    RegistryFile machine;
    machine.setValue(clsid, QStringLiteral("server"), QStringLiteral("/machine/VLVer.ocx"));
    machine.save(ComponentRegistry::machineFile());
    const auto id = *GuidText::fromText(classId());
    QCOMPARE(ComponentRegistry::findClass(id)->server, QStringLiteral("/machine/VLVer.ocx"));

    RegistryFile user;
    user.setValue(QStringLiteral("class {11111111-2222-3333-4444-555555555555}"), QStringLiteral("server"), QStringLiteral("/other"));
    user.save(userRegistry(*m_dir));
    // A user file without this class still falls through to the machine layer.
    QCOMPARE(ComponentRegistry::findClass(id)->server, QStringLiteral("/machine/VLVer.ocx"));

    user.setValue(clsid, QStringLiteral("server"), QStringLiteral("/user/VLVer.ocx"));
    user.save(userRegistry(*m_dir));
    QCOMPARE(ComponentRegistry::findClass(id)->server, QStringLiteral("/user/VLVer.ocx"));
    QCOMPARE(ComponentRegistry::findClass(id)->layerFile, userRegistry(*m_dir));
}

void TestRegistration::damagedRegistryFailsRegistrationAndIsKept()
{
    QVERIFY(QDir().mkpath(QFileInfo(userRegistry(*m_dir)).path()));
    QFile damaged(userRegistry(*m_dir));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("[class {X}]\nthis is not a value\n");
    damaged.close();

    QVERIFY(!Component::succeeded(m_library.registerServer()));
    QVERIFY2(ComponentServer::lastError().contains(QStringLiteral("line 2")), qPrintable(ComponentServer::lastError()));
    QVERIFY(damaged.open(QIODevice::ReadOnly));
    QCOMPARE(damaged.readAll(), QByteArray("[class {X}]\nthis is not a value\n"));
}

void TestRegistration::registrationToolReportsAndExits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("registered");
    QTest::newRow("register") << QStringList{libraryFile()} << 0 << QString() << false << true;
    QTest::newRow("unregister") << QStringList{QStringLiteral("-u"), libraryFile()} << 0 << QString() << true << false;
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/VLVer.ocx")} << 1 << QStringLiteral("does not exist") << false << false;
    QTest::newRow("not a library") << QStringList{QStringLiteral(VLVER_TYPELIB_SOURCE)} << 1 << QStringLiteral("not a loadable library") << false << false;
    QTest::newRow("no entry point") << QStringList{QStringLiteral(PLATFORM_FILE)} << 1 << QStringLiteral("no entry point DllRegisterServer") << false << false;
    QTest::newRow("unregister, no file named") << QStringList{QStringLiteral("-u")} << 2 << QStringLiteral("usage") << true << true;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("-x"), libraryFile()} << 2 << QStringLiteral("usage") << false << false;
    QTest::newRow("two files") << QStringList{libraryFile(), libraryFile()} << 2 << QStringLiteral("usage") << false << false;
}

void TestRegistration::registrationToolReportsAndExits()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, before);
    QFETCH(bool, registered);
    if (before)
        QCOMPARE(m_library.registerServer(), Component::Results::Ok);

    QProcess tool;
    // The tool finds the user layer through the temporary HOME and XDG_CONFIG_HOME set above.
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.start(QStringLiteral(REGSVR_FILE), arguments);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    if (message.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY2(!err.contains(QLatin1Char('\n')), qPrintable(err));
    }
    QCOMPARE(bool(ComponentRegistry::findClass(*GuidText::fromText(classId()))), registered);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "test_Registration.moc"
