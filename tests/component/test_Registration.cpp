// SPDX-License-Identifier: MIT
// Registration of the built control library and the lookup of the two layers: exactly its data
// goes in and comes out, a file that is gone is passed over, and nothing is rewritten for nothing.
#include "ComponentFixture.h"
#include "ComponentRegistry.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace ComponentFixture;

namespace {

// Runs the library's own registration entry points, and the command-line tool that calls them,
// against a user layer and a machine layer in JSON. Tests set up a layer with writeLayer or
// registerServer, act, and then look at the outcome as the parsed layer, as the server path that
// ComponentRegistry finds, or as the raw bytes or stamp of the file. The small helpers turn these
// views into plain values, so that data rows can state what they expect.
QJsonObject layer(const QString &path)
{
    return ComponentRegistry::load(path);
}

// Folds both outcomes into one text: the path found, or the failure's message behind "failure: ".
// A data row can then expect either with the same comparison.
QString lookup()
{
    QString server;
    const QString failure = failureOf([&] { server = ComponentRegistry::findServer(ClassId); });
    return failure.isEmpty() ? server : QStringLiteral("failure: ") + failure;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What changes when a file is replaced or written.
QString fileStamp(const QString &path)
{
    struct stat st{};
    // A file that cannot be examined gives an empty stamp, which is why the rewrite test first
    // checks that its stamp is not empty; two empty ones would compare equal.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // The inode number changes when a new file is renamed over the old one, and the modification
    // time when the file is written in place. The nanoseconds are not padded, so a stamp is fit
    // for comparing for equality and not for ordering.
    return QStringLiteral("%1 %2.%3").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void registerWritesEveryValueAndUnregisterRemovesThem();
    void unregisterLeavesOtherEntries();
    void machineScopeWritesOnlyTheMachineLayer();
    void lookupTakesTheFirstLayerWhoseFileExists_data();
    void lookupTakesTheFirstLayerWhoseFileExists();
    void unchangedContentIsNotRewritten();
    void entryThatOnlyLooksLikeTheClassIsLeftAlone_data();
    void entryThatOnlyLooksLikeTheClassIsLeftAlone();
    void damagedLayerFailsAndIsKept_data();
    void damagedLayerFailsAndIsKept();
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
    m_library.registerServer();
    // The library records its resolved path, so the expected value must have symbolic links
    // resolved too.
    const QString path = QFileInfo(libraryFile()).canonicalFilePath();
    const QString typeLib = QStringLiteral("{67A0B1E9-D084-11D1-BA4F-444553540000}");
    // The entire layer is compared, so a value too many fails just like one missing. The bitmap
    // number 30000 is the one in the section name .rsrc.BITMAP.30000 of the built library.
    const QJsonObject expected{
        {"classes", QJsonObject{{classId(), QJsonObject{{"progId", "VL_Ver.VL_Ver_Cnt"},
                                                        {"server", path},
                                                        {"threadingModel", "Apartment"},
                                                        {"control", true},
                                                        {"miscStatus", 148881},
                                                        {"toolboxBitmap", 30000},
                                                        {"typeLib", typeLib},
                                                        {"version", "1.0"}}}}},
        {"progIds", QJsonObject{{"VL_Ver.VL_Ver_Cnt", classId()}}},
        {"typeLibs", QJsonObject{{typeLib, QJsonObject{{"name", "VL_Ver"},
                                                       {"description", "Velmora VL_Ver version-information control"},
                                                       {"version", "1.0"},
                                                       {"file", path},
                                                       {"control", true}}}}},
    };
    QCOMPARE(layer(userRegistry(*m_dir)), expected);
    QCOMPARE(lookup(), path);

    m_library.unregisterServer();
    // Unregistering empties the three groups but keeps them, and the file, in place.
    const QJsonObject emptyGroups{{"classes", QJsonObject()}, {"progIds", QJsonObject()}, {"typeLibs", QJsonObject()}};
    QCOMPARE(layer(userRegistry(*m_dir)), emptyGroups);
    QVERIFY2(lookup().contains(QStringLiteral("登録されていません")), qPrintable(lookup()));
    // Unregistering what is not there is no failure.
    m_library.unregisterServer();
}

void TestRegistration::unregisterLeavesOtherEntries()
{
    const QString other = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    m_library.registerServer();
    QJsonObject content = layer(userRegistry(*m_dir));
    // toObject returns a copy, so the changed group has to be inserted back into content.
    QJsonObject classes = content.value("classes").toObject();
    classes.insert(other, QJsonObject{{"server", "/opt/x.ocx"}, {"threadingModel", "Apartment"}});
    content.insert("classes", classes);
    // A ProgID that another class has taken over stays.
    content.insert("progIds", QJsonObject{{"VL_Ver.VL_Ver_Cnt", other}});
    writeLayer(userRegistry(*m_dir), QJsonDocument(content).toJson());

    // The library may remove its class and its type library, but the ProgID now points at the
    // other class and is no longer its own to delete.
    m_library.unregisterServer();
    const QJsonObject left{{"classes", QJsonObject{{other, classes.value(other)}}},
                           {"progIds", QJsonObject{{"VL_Ver.VL_Ver_Cnt", other}}},
                           {"typeLibs", QJsonObject()}};
    QCOMPARE(layer(userRegistry(*m_dir)), left);
}

void TestRegistration::machineScopeWritesOnlyTheMachineLayer()
{
    ComponentRegistry::setWriteMachine(true);
    // The write scope is shared by the process. failureOf turns a Failure into text, so the reset
    // that follows is reached, and the comparison waits until after it; otherwise a failure here
    // would send the registrations of later tests to the machine layer.
    const QString failure = failureOf(m_library.registerServer);
    ComponentRegistry::setWriteMachine(false);
    QCOMPARE(failure, QString());
    QVERIFY(!QFile::exists(userRegistry(*m_dir)));
    QCOMPARE(lookup(), QFileInfo(libraryFile()).canonicalFilePath());
}

void TestRegistration::lookupTakesTheFirstLayerWhoseFileExists_data()
{
    // What each layer names for the class ("" for no entry, "other" for an entry of another
    // class only), and what the lookup gives.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("expected");
    const QString lib = QStringLiteral(VLVER_FILE);
    const QString copy = QStringLiteral(PLATFORM_FILE); // any other file that exists
    QTest::newRow("user layer only") << lib << "" << lib;
    QTest::newRow("machine layer only") << "" << lib << lib;
    QTest::newRow("user layer first") << copy << lib << copy;
    QTest::newRow("user file without the class") << "other" << lib << lib;
    QTest::newRow("user entry for a deleted copy") << "/gone/first/VLVer.ocx" << lib << lib;
    QTest::newRow("machine entry for a moved install") << "" << "/gone/install/VLVer.ocx"
                                                      << "failure: クラス {67A0B1E5-D084-11D1-BA4F-444553540000} のライブラリ ファイル /gone/install/VLVer.ocx がありません。";
    // Both layers were tried, and the message names both files in the order of the search, user
    // first.
    QTest::newRow("both gone") << "/gone/a.ocx" << "/gone/b.ocx"
                               << "failure: クラス {67A0B1E5-D084-11D1-BA4F-444553540000} のライブラリ ファイル /gone/a.ocx、/gone/b.ocx がありません。";
    QTest::newRow("neither") << "" << "" << "failure: クラス {67A0B1E5-D084-11D1-BA4F-444553540000} は登録されていません。";
}

void TestRegistration::lookupTakesTheFirstLayerWhoseFileExists()
{
    QFETCH(QString, user);
    QFETCH(QString, machine);
    QFETCH(QString, expected);
    const QString otherClass = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    // Empty means that no file is written for that layer, while "other" writes one that lacks the
    // class; the lookup has to go on to the machine layer in either case.
    if (user == QLatin1String("other"))
        writeLayer(userRegistry(*m_dir), layerNaming(QStringLiteral(VLVER_FILE), QStringLiteral("Apartment"), otherClass));
    else if (!user.isEmpty())
        writeLayer(userRegistry(*m_dir), layerNaming(user));
    if (!machine.isEmpty())
        writeLayer(ComponentRegistry::machineFile(), layerNaming(machine));
    QCOMPARE(lookup(), expected);
}

void TestRegistration::unchangedContentIsNotRewritten()
{
    // Every start registers the library again; a start that changes nothing writes nothing.
    const QString path = userRegistry(*m_dir);
    m_library.registerServer();
    const QString first = fileStamp(path);
    QVERIFY(!first.isEmpty());
    // Gives the clock time to move on, so that a rewrite would show in the modification time.
    QTest::qWait(20);
    m_library.registerServer();
    QCOMPARE(fileStamp(path), first);

    // The same content in another layout is the same content.
    const QByteArray compact = QJsonDocument(layer(path)).toJson(QJsonDocument::Compact);
    // The library did not write this one-line layout. Registering must find the same content in it
    // and leave the bytes as they are, so the comparison has to be by parsed value and not by
    // text.
    writeLayer(path, compact);
    const QString rewritten = fileStamp(path);
    QTest::qWait(20);
    m_library.registerServer();
    QCOMPARE(fileStamp(path), rewritten);
    QCOMPARE(fileBytes(path), compact);

    // An entry naming another copy is brought up to date.
    writeLayer(path, layerNaming(QStringLiteral("/gone/VLVer.ocx")));
    m_library.registerServer();
    QCOMPARE(lookup(), QFileInfo(libraryFile()).canonicalFilePath());
}

void TestRegistration::entryThatOnlyLooksLikeTheClassIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("name");
    // A leading U+FEFF cannot be seen: both names look like the class identifier, yet a lookup
    // finds neither as it.
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF") + classId().toUtf8();
    QTest::newRow("escaped U+FEFF first") << QByteArray("\\ufeff") + classId().toUtf8();
}

void TestRegistration::entryThatOnlyLooksLikeTheClassIsLeftAlone()
{
    QFETCH(QByteArray, name);
    const QString path = userRegistry(*m_dir);
    const QByteArray other = "{\"server\": \"/gone/VLVer.ocx\", \"threadingModel\": \"Apartment\"}";
    writeLayer(path, "{\"classes\": {\"" + name + "\": " + other + "}}");
    m_library.registerServer();
    QCOMPARE(lookup(), QFileInfo(libraryFile()).canonicalFilePath());
    // Checked in the bytes as written: parsing the file and writing it out anew would lose the
    // escaped spelling and fail the second row.
    QVERIFY2(fileBytes(path).contains("\"" + name + "\": " + other), fileBytes(path).constData());
}

void TestRegistration::damagedLayerFailsAndIsKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("not JSON") << QByteArray("[class {X}]\nserver=/x\n") << "バイト目";
    QTest::newRow("cut short") << QByteArray("{\"classes\": {") << "バイト目";
    QTest::newRow("an array") << QByteArray("[]") << "オブジェクトではありません";
    QTest::newRow("classes not an object") << QByteArray("{\"classes\": 3}") << "\"classes\" がオブジェクトではありません";
    QTest::newRow("server not a text")
        << QByteArray("{\"classes\": {\"{67A0B1E5-D084-11D1-BA4F-444553540000}\": {\"server\": 1, \"threadingModel\": \"Apartment\"}}}")
        << "項目が正しくありません";
    // The length is given because the NUL would otherwise end the text, leaving a valid {}.
    QTest::newRow("NUL byte") << QByteArray("{}\0", 3) << "UTF-8";
    QTest::newRow("not UTF-8") << QByteArray("{\"progIds\": {\"\xff\": \"x\"}}") << "UTF-8";
}

void TestRegistration::damagedLayerFailsAndIsKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString path = userRegistry(*m_dir);
    writeLayer(path, bytes);

    const QString error = failureOf(m_library.registerServer);
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("壊れています")) && error.contains(why), qPrintable(error));
    QCOMPARE(fileBytes(path), bytes);
    // Lookup reports the same damage in the same words, rather than treating the layer as one
    // without the class.
    QCOMPARE(lookup(), QStringLiteral("failure: ") + error);
}

void TestRegistration::registrationToolReportsAndExits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The before column registers the library ahead of the run, and registered is the state
    // expected after it. Exit code 1 stands for a file that cannot be used, 2 for wrong arguments.
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("registered");
    QTest::newRow("register") << QStringList{libraryFile()} << 0 << QString() << false << true;
    QTest::newRow("unregister") << QStringList{QStringLiteral("-u"), libraryFile()} << 0 << QString() << true << false;
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/VLVer.ocx")} << 1 << QStringLiteral("/nonexistent/VLVer.ocx がありません") << false << false;
    QTest::newRow("not a library") << QStringList{QStringLiteral(VLVER_TYPELIB_SOURCE)} << 1 << QStringLiteral("ライブラリとして読み込めません") << false << false;
    QTest::newRow("no entry point") << QStringList{QStringLiteral(PLATFORM_FILE)} << 1 << QStringLiteral("エントリ ポイント DllRegisterServer がありません") << false << false;
    // Starts registered and must stay so, which shows that this usage error changes nothing.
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
        m_library.registerServer();

    QProcess tool;
    // The tool finds the user layer through the temporary HOME and XDG_CONFIG_HOME set above.
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.start(QStringLiteral(REGSVR_FILE), arguments);
    QVERIFY(tool.waitForFinished(30000));
    // An exit code has meaning only after a normal exit, so a crash is ruled out first.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    const QString err = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    if (message.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY2(err.contains(message), qPrintable(err));
        // err is trimmed, so a line feed still in it would mean a second line; a failure is to be
        // one line.
        QVERIFY2(!err.contains(QLatin1Char('\n')), qPrintable(err));
    }
    // Comparing a truth value covers both directions: a path found must equal the library's own,
    // and a failure text counts as not registered.
    QCOMPARE(lookup() == QFileInfo(libraryFile()).canonicalFilePath(), registered);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "test_Registration.moc"
