// SPDX-License-Identifier: MIT
// The help engine reads its own file format, opens the topics window, and reports bad files itself.
#include "Failure.h"
#include "HelpEngine.h"
#include "HelpFile.h"
#include "HelpWindow.h"
#include "TestSupport.h"

#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

// Tests the help code at two levels: HelpFile::parse on bytes in memory, and WinHelpA on paths on
// disk. The parser either returns a title with its topics or throws Failure. WinHelpA instead
// leaves a window open on success, and on a bad file shows a message box and returns false. That
// box is modal, so the test installs something to answer it before making the call.
class TestHelpEngine : public QObject
{
    Q_OBJECT

private slots:
    void parsesTopics();
    void refusesWhatIsNotAHelpFile_data();
    void refusesWhatIsNotAHelpFile();
    void shippedHelpFileOpensOnItsFirstTab();
    void badFilesAreReportedByTheEngine_data();
    void badFilesAreReportedByTheEngine();
};

void TestHelpEngine::parsesTopics()
{
    // One text covers several rules: a CRLF line end, "#" lines dropped both before and inside
    // topics, and blank lines trimmed around a body but kept within it.
    const HelpFile help = HelpFile::parse("ZNDRHELP 1\r\n# note\n= Title\n\n== First\nline 1\n\nline 2\n\n== Second\n# hidden\nbody\n");
    QCOMPARE(help.title, QStringLiteral("Title"));
    QCOMPARE(help.topics.size(), 2);
    QCOMPARE(help.topics.at(0).heading, QStringLiteral("First"));
    QCOMPARE(help.topics.at(0).body, QStringLiteral("line 1\n\nline 2"));
    QCOMPARE(help.topics.at(1).body, QStringLiteral("body"));
}

void TestHelpEngine::refusesWhatIsNotAHelpFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no signature") << QByteArray("== Topic\ntext\n");
    QTest::newRow("no topics") << QByteArray("ZNDRHELP 1\n= Title\n");
    QTest::newRow("text before topics") << QByteArray("ZNDRHELP 1\nstray\n== T\n");
    // The length is given because the content holds a zero byte, where a plain C string would end:
    // 11 bytes of signature line, 5 of heading and 4 of junk make 20.
    QTest::newRow("binary") << QByteArray("ZNDRHELP 1\n== T\n\xff\xfe\x00\x01", 20);
    // Signature and heading are valid, so size is the one thing left to refuse: 16 bytes more than
    // the maximum.
    QTest::newRow("too large") << QByteArray("ZNDRHELP 1\n== T\n") + QByteArray(HelpFile::MaximumSize, 'x');
}

void TestHelpEngine::refusesWhatIsNotAHelpFile()
{
    QFETCH(QByteArray, content);
    QVERIFY_THROWS_EXCEPTION(Failure, HelpFile::parse(content));
}

void TestHelpEngine::shippedHelpFileOpensOnItsFirstTab()
{
    QVERIFY(WinHelpA(nullptr, QByteArrayLiteral(ZNDR_HELP_FILE), HelpCommand::Tab, 0));
    HelpWindow *window = nullptr;
    // The window is looked up among the visible top-level widgets, so one created but never shown
    // does not pass.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *w = qobject_cast<HelpWindow *>(top); w && w->isVisible())
            window = w;
    }
    QVERIFY(window);
    QVERIFY(window->findChild<QTabWidget *>()->currentIndex() == 0);
    auto *topics = window->findChild<QListWidget *>();
    QVERIFY(topics->count() >= 3);
    QCOMPARE(topics->item(0)->text(), QStringLiteral("遊び方"));
    QVERIFY(window->findChild<QTextBrowser *>()->toPlainText().contains(QStringLiteral("Click Me")));
    QVERIFY(!window->isModal());
    window->close();
}

// The create column separates a file that does not exist from one that is merely empty, as the
// content alone could not.
void TestHelpEngine::badFilesAreReportedByTheEngine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::newRow("missing") << QByteArray() << false;
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the
    // "E" would become part of "\x7f".
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10) << true;
    QTest::newRow("10 MB") << QByteArray(10 * 1024 * 1024, 'a') << true;
}

void TestHelpEngine::badFilesAreReportedByTheEngine()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    TempHome home;
    // The double slash is there for the last check: the message must name the path just as it was
    // passed, not a tidied form.
    const QString path = home.path() + QStringLiteral("/dir//zndr.hlp");
    if (create) {
        QDir().mkpath(home.path() + QStringLiteral("/dir"));
        // Local to this block, so the file is closed and its bytes are written out before the
        // engine opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString reported;
    // Must exist before WinHelpA is called, since that call does not return until the box is
    // closed. The text is copied first, then accept() ends the box.
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            reported = box->text();
            box->accept();
        }
    });
    QVERIFY(!WinHelpA(nullptr, QFile::encodeName(path), HelpCommand::Tab, 0));
    // Exactly one modal window: neither silence nor a second message.
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(reported.contains(path), qPrintable(reported));
}

QTEST_MAIN(TestHelpEngine)
#include "test_HelpEngine.moc"
