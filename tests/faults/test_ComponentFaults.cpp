// SPDX-License-Identifier: MIT
// A damaged control library or registry, or a help file that is not one: a clear message at most,
// never a crash, and the game still plays.
#include "ComponentRegistry.h"
#include "FaultSupport.h"
#include "HelpEngine.h"
#include "SettingsKeys.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <elf.h>
#include <sys/stat.h>

using namespace Faults;

namespace {
const QString ClassId = QStringLiteral("{67A0B1E5-D084-11D1-BA4F-444553540000}");

QByteArray layerNaming(const QString &server)
{
    const QJsonObject entry{{QStringLiteral("server"), server}, {QStringLiteral("threadingModel"), QStringLiteral("Apartment")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("classes"), QJsonObject{{ClassId, entry}}}}).toJson();
}

// Every box the version item raises, as "title|text".
QStringList versionItemBoxes(Form1 &form)
{
    QStringList boxes;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        boxes.append(modal->windowTitle() + QLatin1Char('|') + (box ? box->text() : QString()));
        modal->close();
    });
    form.mnuVersion->trigger();
    return boxes;
}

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
    std::memcpy(&header, elf.constData(), sizeof header);
    qsizetype end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.constData() + header.e_phoff + i * header.e_phentsize, sizeof segment);
        if (segment.p_type == PT_LOAD)
            end = std::max<qsizetype>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

QByteArray randomBytes(int size)
{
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
    void helpFileThatIsNotAFileIsReported_data();
    void helpFileThatIsNotAFileIsReported();
};

void TestComponentFaults::brokenControlIsReportedAndTheGamePlays_data()
{
    QTest::addColumn<QString>("library"); // what the registry names as the server
    QTest::addColumn<QByteArray>("registry"); // written as it stands when not empty
    QTest::addColumn<QString>("message");
    QTest::newRow("library missing") << "gone.ocx" << QByteArray() << "gone.ocx がありません。";
    QTest::newRow("library empty") << "empty.ocx" << QByteArray() << "empty.ocx は空です。";
    QTest::newRow("library cut in its header") << "header.ocx" << QByteArray() << "header.ocx は途中で切れています。";
    QTest::newRow("library cut in its code") << "cut.ocx" << QByteArray() << "cut.ocx は途中で切れています。";
    QTest::newRow("library cut near its end") << "end.ocx" << QByteArray() << "end.ocx は途中で切れています。";
    QTest::newRow("not a library") << "random.ocx" << QByteArray() << "random.ocx はライブラリとして読み込めません";
    QTest::newRow("a program") << "/bin/true" << QByteArray() << "/bin/true はライブラリとして読み込めません";
    QTest::newRow("a folder") << "/" << QByteArray() << "ライブラリ ファイル / は通常のファイルではありません。";
    QTest::newRow("without the entry points") << NO_ENTRY_POINTS_FILE << QByteArray() << "エントリ ポイント DllGetClassObject がありません。";
    QTest::newRow("registry missing") << "" << QByteArray() << "クラス {67A0B1E5-D084-11D1-BA4F-444553540000} は登録されていません。";
    QTest::newRow("registry garbage") << "" << QByteArray("[class {67A0B1E5\nserver\n") << "components.json は壊れています";
    QTest::newRow("registry binary") << "" << randomBytes(4096) << "components.json は壊れています: UTF-8";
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

    QByteArray layer = registry;
    if (!library.isEmpty()) {
        QString server = library;
        if (!QDir::isAbsolutePath(library)) {
            server = home.path() + QLatin1Char('/') + library;
            const QByteArray vlver = fileBytes(QStringLiteral(VLVER_FILE));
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
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QLatin1String("zndr|")) && boxes.first().contains(message), qPrintable(boxes.first()));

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
    writeFile(home.configPath() + QStringLiteral("/zndr/components.json"), layerNaming(home.path() + QStringLiteral("/old-copy/VLVer.ocx")));
    writeFile(machine, layerNaming(QStringLiteral(VLVER_FILE)));

    PlayableGame game;
    QVERIFY(game.form.hasVersionControl());
    QCOMPARE(versionItemBoxes(game.form), QStringList{QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報|")});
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
    QVERIFY(!WinHelpA(nullptr, QFile::encodeName(path), HelpCommand::Tab, 0));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().startsWith(QStringLiteral("ヘルプ|")) && reported.first().contains(path), qPrintable(reported.first()));
}

QTEST_MAIN(TestComponentFaults)
#include "test_ComponentFaults.moc"
