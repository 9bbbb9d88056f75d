// SPDX-License-Identifier: MIT
// What a screen reader hears of the digit displays, and what is on screen before the name prompt.
#include "GameFixture.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QInputDialog>
#include <QLabel>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {
// Every text change a reader is told of, as "group:new text".
QStringList heard;

void recordUpdate(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextUpdated)
        heard.append(event->object()->objectName() + QLatin1Char(':')
                     + static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted());
}

QString readerValue(Form1 &form, const char *group)
{
    QWidget *widget = form.findChild<QWidget *>(QString::fromLatin1(group));
    QAccessibleInterface *iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(QAccessible::Value) : QStringLiteral("<no interface>");
}

// What the platform's bridge does when a screen reader comes and goes.
void setReaderActive(bool active)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

// Lets the window paint what the last handler changed.
void paint(Form1 &form)
{
    form.repaint();
    QCoreApplication::processEvents();
}
}

class TestDisplayGroup : public QObject
{
    Q_OBJECT

private slots:
    void readerReadsTheDigitsWhenAsked();
    void readerHearsEachChangeOnce_data();
    void readerHearsEachChangeOnce();
    void lastTickIsOnScreenBeforeThePromptIsBuilt();
};

// Guards the values a reader asks for: they must follow the pictures with no reader active and
// before anything was painted, since nothing is kept up to date for them.
void TestDisplayGroup::readerReadsTheDigitsWhenAsked()
{
    TempHome home;
    home.writeStore("[Zandor]\nRec(1)=57\n");
    Game game;
    QCOMPARE(readerValue(game.form, "Click"), QStringLiteral("000"));
    QCOMPARE(readerValue(game.form, "Time"), QStringLiteral("10"));
    QCOMPARE(readerValue(game.form, "1st Record"), QStringLiteral("57")); // R1 has no picture
    game.startAndPlay();
    game.release(1, 12);
    game.clockTicks(3);
    QCOMPARE(readerValue(game.form, "Click"), QStringLiteral("012"));
    QCOMPARE(readerValue(game.form, "Time"), QStringLiteral("07"));
}

void TestDisplayGroup::readerHearsEachChangeOnce_data()
{
    QTest::addColumn<int>("clicksBefore");
    QTest::addColumn<int>("ticksBefore");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("expected");

    // The first tick sets T1 to 0 before T2 to 9: the 00 between them is no value to announce.
    QTest::newRow("first tick") << 0 << 0 << 0 << 1 << QStringList{QStringLiteral("Time:09")};
    QTest::newRow("later tick") << 0 << 4 << 0 << 1 << QStringList{QStringLiteral("Time:05")};
    // 009 -> 010 changes two slots; 099 -> 100 three, units first.
    QTest::newRow("tens carry") << 9 << 0 << 1 << 0 << QStringList{QStringLiteral("Click:010")};
    QTest::newRow("hundreds carry") << 99 << 0 << 1 << 0 << QStringList{QStringLiteral("Click:100")};
    QTest::newRow("one click") << 3 << 0 << 1 << 0 << QStringList{QStringLiteral("Click:004")};
}

// Guards against a reader hearing every step of a change (10, 00, 09 at one tick) or nothing.
void TestDisplayGroup::readerHearsEachChangeOnce()
{
    QFETCH(int, clicksBefore);
    QFETCH(int, ticksBefore);
    QFETCH(int, clicks);
    QFETCH(int, ticks);
    QFETCH(QStringList, expected);

    TempHome home;
    Game game;
    game.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&game.form));
    QAccessible::installUpdateHandler(recordUpdate);
    setReaderActive(true);
    game.startAndPlay();
    game.release(1, clicksBefore);
    game.clockTicks(ticksBefore);
    paint(game.form);
    heard.clear();

    game.release(1, clicks);
    game.clockTicks(ticks);
    paint(game.form);
    paint(game.form); // a second repaint with nothing changed tells nothing new
    const QStringList got = heard;
    setReaderActive(false);
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(got, expected);
}

// Guards the order at the end of a game: the name prompt used to lay out and create its window
// before the main window repainted, so the last tick's 00 reached the screen late.
void TestDisplayGroup::lastTickIsOnScreenBeforeThePromptIsBuilt()
{
    struct Order : QObject
    {
        QLabel *t2 = nullptr;
        QStringList seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == t2 && event->type() == QEvent::Paint)
                seen.append(QStringLiteral("T2 painted"));
            else if (qobject_cast<QInputDialog *>(watched) && !seen.contains(QStringLiteral("prompt")))
                seen.append(QStringLiteral("prompt"));
            return false;
        }
    } order;

    TempHome home;
    Game game;
    Form1 &f = game.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    game.startAndPlay();
    game.release(1, 3);
    game.clockTicks(9);
    paint(f);
    order.t2 = f.T2;
    qApp->installEventFilter(&order);
    ModalAnswerer answerer([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    game.clockTicks(1);
    qApp->removeEventFilter(&order);
    QCOMPARE(answerer.answered(), 1);
    QVERIFY2(!order.seen.isEmpty() && order.seen.first() == QStringLiteral("T2 painted"),
             qPrintable(order.seen.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestDisplayGroup)
#include "test_DisplayGroup.moc"
