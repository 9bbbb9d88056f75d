// SPDX-License-Identifier: MIT
// A damaged control library or registry, or a help file that is not one: a clear message at most,
// never a crash, and the game still plays.
#include "ComponentRegistry.h"
#include "DllSelfRegister.h"
#include "FaultSupport.h"
#include "HelpEngine.h"
#include "SettingsKeys.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Faults;

namespace {
const QString ClassId = QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540000}");

// Builds the smallest registry layer that leads to a library: "classes", then the class id, then
// an entry with the server's path and the threading model. The server is taken as given, so a test
// can name a file that is missing or damaged.
QByteArray layerNaming(const QString &server)
{
    const QJsonObject entry{{QStringLiteral("server"), server}, {QStringLiteral("threadingModel"), QStringLiteral("Apartment")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("classes"), QJsonObject{{ClassId, entry}}}}).toJson();
}

// Every box the version item raises, as "title|text".
QStringList versionItemBoxes(Form1 &form)
{
    QStringList boxes;
    // A modal window that is not a message box is recorded with nothing after the bar. That is how
    // the tests recognise the about window itself: its title followed by an empty text means that
    // the control loaded and opened.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        boxes.append(modal->windowTitle() + QLatin1Char('|') + (box ? box->text() : QString()));
        modal->close();
    });
    form.mnuVersion->trigger();
    return boxes;
}

// Makes the parent folders first and replaces any earlier content, so a test can call it again to
// put its damage back. A failed check here marks the test as failed but returns only from this
// helper.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Where the last part the loader maps ends.
qsizetype loadedSize(const QByteArray &elf)
{
    Elf64_Ehdr header;
    // Copied out instead of read through a cast pointer, since the bytes of a QByteArray need not
    // be aligned for the ELF structures. The caller must pass a whole ELF64 file; the offsets in
    // its header are followed without a bounds check.
    std::memcpy(&header, elf.constData(), sizeof header);
    qsizetype end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.constData() + header.e_phoff + i * header.e_phentsize, sizeof segment);
        // Only loadable segments count. Whatever lies behind them in the file, such as the section
        // table, is not mapped, so a cut there would not damage the library as loaded. Cutting 64
        // bytes before this end does take away mapped content.
        if (segment.p_type == PT_LOAD)
            end = std::max<qsizetype>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

// The same uid stands as text in the folder rows and in the expected message, so all of them must
// change together. Giving a file to another user needs privilege, so the cases that use it must
// run with the right to change owners.
constexpr uid_t OtherUser = 65534;

// A folder `name` under `parent`, with `mode` and, unless -1, the owner `uid`.
QString makeFolder(const QString &parent, const QString &name, mode_t mode, uid_t uid = uid_t(-1))
{
    const QString path = parent + QLatin1Char('/') + name;
    const QByteArray native = QFile::encodeName(path);
    // The mode is set by a separate chmod because the umask would strip bits such as group or
    // world write from a newly made folder. Passing -1 to chown leaves that id as it is, so the
    // group never changes. A failure ends the whole program, since a case with the wrong owner or
    // mode would prove nothing.
    if (!QDir().mkpath(path) || ::chmod(native.constData(), mode) != 0 || (uid != uid_t(-1) && ::chown(native.constData(), uid, gid_t(-1)) != 0))
        qFatal("cannot make the folder %s", native.constData());
    return path;
}

QByteArray randomBytes(int size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The
    // generator fills whole 32-bit words, so the size must be a multiple of 4: 4096 bytes are 1024
    // words. With any other size the last bytes would stay uninitialised.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(11);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}
}

class TestComponentFaults : public QObject
{
    Q_OBJECT

private slots:
    void brokenControlIsReportedAndTheGamePlays_data();
    void brokenControlIsReportedAndTheGamePlays();
    void entryOfADeletedCopyGivesWayToTheMachineLayer();
    void libraryOthersCouldReplaceIsNeverLoaded_data();
    void libraryOthersCouldReplaceIsNeverLoaded();
    void staleEntryIntoAPlantedFolderIsNeverLoaded();
    void registrationKeepsWhatItDoesNotOwn();
    void unnameableProgramFolderIsReportedNotGuessed();
    void helpFileThatIsNotAFileIsReported_data();
    void helpFileThatIsNotAFileIsReported();
};

void TestComponentFaults::brokenControlIsReportedAndTheGamePlays_data()
{
    QTest::addColumn<QString>("library"); // what the registry names as the server
    QTest::addColumn<QByteArray>("registry"); // written as it stands when not empty
    QTest::addColumn<QString>("message");
    // A relative library name is a file the test makes below the temporary home, an absolute one
    // is used as it stands, and an empty one leaves the registry column to decide. The message is
    // only a part of the expected text.
    QTest::newRow("library missing") << "gone.ocx" << QByteArray() << "gone.ocx がありません。";
    QTest::newRow("library empty") << "empty.ocx" << QByteArray() << "empty.ocx は空です。";
    QTest::newRow("library cut in its header") << "header.ocx" << QByteArray() << "header.ocx は途中で切れています。";
    QTest::newRow("library cut in its code") << "cut.ocx" << QByteArray() << "cut.ocx は途中で切れています。";
    QTest::newRow("library cut near its end") << "end.ocx" << QByteArray() << "end.ocx は途中で切れています。";
    QTest::newRow("not a library") << "random.ocx" << QByteArray() << "random.ocx はライブラリとして読み込めません";
    QTest::newRow("a program") << "/bin/true" << QByteArray() << "/bin/true はライブラリとして読み込めません";
    QTest::newRow("a folder") << "/" << QByteArray() << "ライブラリ ファイル / は通常のファイルではありません。";
    // This one is a proper shared library that the loader accepts, so the failure comes one step
    // later, when the entry point is looked up.
    QTest::newRow("without the entry points") << NO_ENTRY_POINTS_FILE << QByteArray() << "エントリ ポイント DllGetClassObject がありません。";
    QTest::newRow("registry missing") << "" << QByteArray() << "クラス {67A0B1E5-D084-11D1-BA4F-444553540000} は登録されていません。";
    QTest::newRow("registry garbage") << "" << QByteArray("[class {67A0B1E5\nserver\n") << "components.json は壊れています";
    QTest::newRow("registry binary") << "" << randomBytes(4096) << "components.json は壊れています: UTF-8";
    // Well-formed JSON with an entry for the class but an empty server, so it gets past both the
    // parser and the class lookup before it fails.
    QTest::newRow("registry names no file")
        << "" << QByteArray("{\"classes\": {\"" + ClassId.toUtf8() + "\": {\"server\": \"\", \"threadingModel\": \"Apartment\"}}}")
        << "レジストリにはクラス {67A0B1E5-D084-11D1-BA4F-444553540000} のライブラリ ファイルがありません。";
}

void TestComponentFaults::brokenControlIsReportedAndTheGamePlays()
{
    QFETCH(QString, library);
    QFETCH(QByteArray, registry);
    QFETCH(QString, message);
    TempHome home;
    ComponentRegistry::setMachineFile(home.path() + QStringLiteral("/machine/components.json"));
    const QString userRegistry = home.configPath() + QStringLiteral("/zndr/components.json");

    // A row that names a library gets a layer built around it; otherwise the registry bytes are
    // used unchanged. When both are empty the layer stays empty, which stands for a registry file
    // that does not exist.
    QByteArray layer = registry;
    if (!library.isEmpty()) {
        QString server = library;
        if (!QDir::isAbsolutePath(library)) {
            // No branch below matches "gone.ocx", so that file is named in the registry but never
            // written.
            server = home.path() + QLatin1Char('/') + library;
            const QByteArray vlver = fileBytes(QStringLiteral(VLVER_FILE));
            // Makes sure that the real library is large enough for a cut at 16384 bytes to fall
            // well inside it.
            QVERIFY(vlver.size() > 200000);
            if (library == QLatin1String("empty.ocx"))
                writeFile(server, QByteArray());
            else if (library == QLatin1String("header.ocx"))
                writeFile(server, vlver.left(100));
            else if (library == QLatin1String("cut.ocx"))
                writeFile(server, vlver.left(16384));
            else if (library == QLatin1String("end.ocx"))
                writeFile(server, vlver.left(loadedSize(vlver) - 64));
            else if (library == QLatin1String("random.ocx"))
                writeFile(server, randomBytes(65536));
        }
        layer = layerNaming(server);
    }
    // Written before the game is made, so that start-up meets the damage as well as the later
    // click.
    if (!layer.isEmpty())
        writeFile(userRegistry, layer);

    PlayableGame game;
    Form1 &f = game.form;
    QVERIFY(!f.hasVersionControl());
    // Start-up registered the library beside this program; the damage is back by the click.
    if (layer.isEmpty())
        QFile::remove(userRegistry);
    else
        writeFile(userRegistry, layer);

    // The version item tries once more and reports what still fails, once, in Japanese,
    // through the default failure handling; nothing else opens.
    const QStringList boxes = versionItemBoxes(f);
    // Exactly one box: a second would mean that the same failure was reported twice, none that it
    // was swallowed.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QLatin1String("zndr|")) && boxes.first().contains(message), qPrintable(boxes.first()));

    // A game of 5 must still end with one name prompt, no failure box, and both the holder on show
    // and the record 5 in the store. This proves that the broken control harmed neither play nor
    // saving.
    const Dialogs dialogs = game.play(5, QStringLiteral("Still playing"));
    QCOMPARE(dialogs.failureTexts, QStringList());
    QCOMPARE(dialogs.prompts, 1);
    QCOMPARE(f.RnkName->text(), QStringLiteral("Still playing"));
    QCOMPARE(stored(home.storePath(), SettingsKeys::BestRecord), QStringLiteral("5"));
}

void TestComponentFaults::entryOfADeletedCopyGivesWayToTheMachineLayer()
{
    // The user once ran a copy that is gone; the installed library is registered machine-wide.
    TempHome home;
    const QString machine = home.path() + QStringLiteral("/machine/components.json");
    ComponentRegistry::setMachineFile(machine);
    // The user's layer names a file that was never made, while the machine layer names the real
    // library. The lookup has to pass over the first entry and not stop at it.
    writeFile(home.configPath() + QStringLiteral("/zndr/components.json"), layerNaming(home.path() + QStringLiteral("/old-copy/VLVer.ocx")));
    writeFile(machine, layerNaming(QStringLiteral(VLVER_FILE)));

    PlayableGame game;
    // The title with an empty text is the about window, not an error box.
    QCOMPARE(versionItemBoxes(game.form), QStringList{QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報|")});
    QVERIFY(game.form.hasVersionControl());
}

void TestComponentFaults::libraryOthersCouldReplaceIsNeverLoaded_data()
{
    // Where the library lies: folders below the temporary home, each "name:mode[:uid]", the
    // library's own mode and owner; what the version item reports; whether it was loaded.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("libraryMode");
    QTest::addColumn<bool>("otherOwnsLibrary");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loaded");
    const QString other = QStringLiteral("は他のユーザー（uid 65534）のものです");
    const QString writable = QStringLiteral("には他のユーザーも書き込めます");
    // Modes in the folder strings are octal. In the refused rows one thing at a time is wrong,
    // either the owner or the write permission, and the message must name that reason.
    QTest::newRow("folder of another user") << QStringList{"planted:755:65534"} << 0644 << false << other << false;
    QTest::newRow("library of another user") << QStringList{"mine:755"} << 0644 << true << other << false;
    QTest::newRow("folder everyone may write") << QStringList{"open:777"} << 0644 << false << writable << false;
    QTest::newRow("folder the group may write") << QStringList{"group:775"} << 0644 << false << writable << false;
    QTest::newRow("library everyone may write") << QStringList{"mine:755"} << 0666 << false << writable << false;
    // The sticky bit keeps users from replacing each other's entries in a shared folder, so the
    // shared folder itself is accepted here. The case fails on the folder inside it, which belongs
    // to someone else.
    QTest::newRow("sticky folder, another user's entry") << QStringList{"shared:1777", "planted:755:65534"} << 0644 << false << other << false;
    // The counterpart to the refusals: the library is loaded, and only then found to lack its
    // entry point. It also proves that the marker file works, without which the other rows could
    // pass for the wrong reason.
    QTest::newRow("sticky folder, own entry") << QStringList{"shared:1777", "mine:700"} << 0644 << false
                                              << "エントリ ポイント DllGetClassObject がありません" << true;
}

void TestComponentFaults::libraryOthersCouldReplaceIsNeverLoaded()
{
    QFETCH(QStringList, folders);
    QFETCH(int, libraryMode);
    QFETCH(bool, otherOwnsLibrary);
    QFETCH(QString, message);
    QFETCH(bool, loaded);
    TempHome home;
    ComponentRegistry::setMachineFile(home.path() + QStringLiteral("/machine/components.json"));
    QString folder = home.path();
    for (const QString &entry : folders) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // Each folder is made inside the one before. "shared:1777" followed by "planted:755:65534"
        // gives shared/planted below the home, the first with the sticky bit and the test's own
        // user, the second owned by uid 65534.
        folder = makeFolder(folder, parts.at(0), mode_t(parts.at(1).toInt(nullptr, 8)), parts.size() > 2 ? uid_t(parts.at(2).toUInt()) : uid_t(-1));
    }
    // Planted code that shows when it runs.
    const QString library = folder + QStringLiteral("/VLVer.ocx");
    const QString mark = home.path() + QStringLiteral("/loaded");
    // The planted library's constructor creates this file as soon as the loader maps it, before
    // any entry point is looked up. The file therefore shows even a load that is given up at once.
    qputenv("ZNDR_LOADED_MARK", QFile::encodeName(mark));
    QVERIFY(QFile::copy(QStringLiteral(NO_ENTRY_POINTS_FILE), library));
    // Copying a file also carries over its permissions, so the mode of the case has to be set
    // afterwards.
    QCOMPARE(::chmod(QFile::encodeName(library).constData(), mode_t(libraryMode)), 0);
    if (otherOwnsLibrary)
        QCOMPARE(::chown(QFile::encodeName(library).constData(), OtherUser, gid_t(-1)), 0);

    // The game starts before the entry is written, because start-up registers the program's own
    // library and could replace the entry. Only the click on the version item then meets the
    // planted library.
    PlayableGame game;
    writeFile(home.configPath() + QStringLiteral("/zndr/components.json"), layerNaming(library));
    const QStringList boxes = versionItemBoxes(game.form);
    // Cleared before the checks, since a failing check returns at once and would leave the
    // variable set for the tests that follow.
    qunsetenv("ZNDR_LOADED_MARK");
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(message), qPrintable(boxes.first()));
    // A refusal must name the full path and say that the library is not loaded, so that the user
    // can find the file.
    if (!loaded)
        QVERIFY2(boxes.first().contains(library) && boxes.first().contains(QStringLiteral("読み込みません")), qPrintable(boxes.first()));
    // The message alone is not enough: a library could have been loaded first and refused
    // afterwards, and its constructor would already have run.
    QCOMPARE(QFile::exists(mark), loaded);
}

void TestComponentFaults::staleEntryIntoAPlantedFolderIsNeverLoaded()
{
    // A copy once ran from a shared temporary folder and is gone; another user made the folder
    // again and put a library there. Starting the game and choosing the version item load
    // only the library of the running copy.
    TempHome home;
    ComponentRegistry::setMachineFile(home.path() + QStringLiteral("/machine/components.json"));
    const QString shared = makeFolder(home.path(), QStringLiteral("shared"), 01777);
    const QString planted = makeFolder(shared, QStringLiteral("copy"), 0755, OtherUser) + QStringLiteral("/VLVer.ocx");
    QVERIFY(QFile::copy(QStringLiteral(NO_ENTRY_POINTS_FILE), planted));
    // Here the entry is in place before the game is made, because start-up itself is under test:
    // it reads the old entry while registering the library again.
    writeFile(home.configPath() + QStringLiteral("/zndr/components.json"), layerNaming(planted));
    const QString mark = home.path() + QStringLiteral("/loaded");
    qputenv("ZNDR_LOADED_MARK", QFile::encodeName(mark));

    PlayableGame game;
    // Read before the click, so that a load at start-up can be told from one caused by the version
    // item.
    const bool loadedAtStart = QFile::exists(mark);
    const QStringList boxes = versionItemBoxes(game.form);
    qunsetenv("ZNDR_LOADED_MARK");
    QVERIFY(!loadedAtStart);
    // The about window opens, so the stale entry was not only refused but replaced by a library
    // that works.
    QCOMPARE(boxes, QStringList{QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報|")});
    QVERIFY(!QFile::exists(mark));
}

void TestComponentFaults::registrationKeepsWhatItDoesNotOwn()
{
    // Start-up registers the library again: only the values that registration owns may change,
    // every other byte stays, hand-added keys in its own entry, big numbers and repeated names too.
    TempHome home;
    const QString user = home.configPath() + QStringLiteral("/zndr/components.json");
    const QByteArray before = R"({
  "classes": {
    "{11111111-2222-3333-4444-555555555555}": {"server": "/opt/x.ocx", "threadingModel": "Apartment", "size": 12345678901234567890, "size": 1.50},
    "{67A0B1E5-D084-11D1-BA4F-444553540000}": {
      "control": true, "miscStatus": 148881, "progId": "VL_Ver.VL_Ver_Cnt",
      "server": "/old/copy/VLVer.ocx", "threadingModel": "Apartment", "toolboxBitmap": 30000,
      "typeLib": "{67A0B1E9-D084-11D1-BA4F-444553540000}", "version": "1.0",
      "note": "added by hand \u00e9"
    }
  },
  "progIds": {"Other.Thing": "{11111111-2222-3333-4444-555555555555}", "Other.Thing": "{11111111-2222-3333-4444-555555555555}",
              "VL_Ver.VL_Ver_Cnt": "{67A0B1E5-D084-11D1-BA4F-444553540000}"},
  "typeLibs": {"{67A0B1E9-D084-11D1-BA4F-444553540000}": {"control": true, "description": "Velmora VL_Ver version-information control",
               "file": "/old/copy/VLVer.ocx", "name": "VL_Ver", "version": "1.0"}},
  "extra": [-0.0, 1E+2]
}
)";
    writeFile(user, before);
    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(VLVER_FILE))), SelfRegisterStatus::Ok);
    QByteArray expected = before;
    // The old path stands in two places, the class's server and the type library's file, and both
    // become the library's canonical path. The other values in those entries already match what
    // registration writes, so nothing else may differ.
    expected.replace("/old/copy/VLVer.ocx", QFile::encodeName(QFileInfo(QStringLiteral(VLVER_FILE)).canonicalFilePath()));
    QCOMPARE(fileBytes(user), expected);
}

void TestComponentFaults::unnameableProgramFolderIsReportedNotGuessed()
{
    // The tool and its component library in a folder whose name is not UTF-8: the machine-wide
    // layer beside them cannot be named, so registration says so and writes nothing anywhere.
    TempHome home;
    // A lone byte E9 at the end of a name is not valid UTF-8. A QString could not carry it
    // unchanged, so the folder is made and filled through system and C library calls on raw bytes.
    const QByteArray folder = QFile::encodeName(home.path()) + "/caf\xe9";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QString bin = QFileInfo(QStringLiteral(VLVER_FILE)).path();
    for (const char *name : {"zndr-regsvr", "libzndrcomponent.so"}) {
        // The source has an ordinary name and can be read with QFile; only the target has to be
        // opened by its raw bytes.
        QFile from(bin + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(from.open(QIODevice::ReadOnly));
        const QByteArray to = folder + '/' + name;
        std::FILE *file = std::fopen(to.constData(), "wb");
        QVERIFY(file);
        const QByteArray bytes = from.readAll();
        QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file), size_t(bytes.size()));
        std::fclose(file);
        // A file made by fopen is not executable, and the tool must be started from here.
        QCOMPARE(::chmod(to.constData(), 0755), 0);
    }
    const QString work = makeFolder(home.path(), QStringLiteral("work"), 0755);
    // The file system's root is checked because a folder name lost on the way to an empty text
    // would turn the path into "/components.json". A file that was there before the test is left
    // alone and not blamed on the tool.
    const bool rootHadOne = QFile::exists(QStringLiteral("/components.json"));
    QProcess tool;
    // An empty working folder of its own, so that a registry written by a relative path would be
    // noticed below.
    tool.setWorkingDirectory(work);
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The program's own name is passed as bytes by exec; Qt only needs the file to start it.
    const QByteArray link = QFile::encodeName(home.path()) + "/regsvr";
    // The link has a name that Qt can pass on, while the program it leads to still lies in the
    // folder that cannot be named.
    QCOMPARE(::symlink((folder + "/zndr-regsvr").constData(), link.constData()), 0);
    tool.start(QFile::decodeName(link), {QStringLiteral("--machine"), QStringLiteral(VLVER_FILE)});
    QVERIFY(tool.waitForFinished(30000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("UTF-8 で表せない")), qPrintable(err));
    QVERIFY(!QFile::exists(work + QStringLiteral("/components.json")));
    if (!rootHadOne) {
        // The result is noted and the stray file removed before the check, because a failing check
        // returns and would leave the file behind in the root folder.
        const bool atRoot = QFile::exists(QStringLiteral("/components.json"));
        QFile::remove(QStringLiteral("/components.json"));
        QVERIFY(!atRoot);
    }
}

void TestComponentFaults::helpFileThatIsNotAFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
}

void TestComponentFaults::helpFileThatIsNotAFileIsReported()
{
    // Missing, binary and oversized help files are the engine's unit tests; these would block or mislead.
    QFETCH(QString, kind);
    TempHome home;
    const QString path = home.path() + QStringLiteral("/zndr.hlp");
    // Opening a FIFO for reading waits until someone opens it for writing. Nobody does here, so
    // help code that simply opened the path would hang instead of reporting.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    QStringList reported;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            reported.append(box->windowTitle() + QLatin1Char('|') + box->text());
        modal->close();
    });
    // The call must both return false and show one box, titled as help and naming the path. Since
    // the box is modal, the answerer has to be in place before the call.
    QVERIFY(!WinHelpA(nullptr, QFile::encodeName(path), HelpCommand::Tab, 0));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().startsWith(QStringLiteral("ヘルプ|")) && reported.first().contains(path), qPrintable(reported.first()));
}

QTEST_MAIN(TestComponentFaults)
#include "test_ComponentFaults.moc"
