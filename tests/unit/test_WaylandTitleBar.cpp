// SPDX-License-Identifier: MIT
// The title bar our windows draw on Wayland: only the buttons a window asks for, above contents
// that keep their own size, and buttons that do what they say.
#include "WaylandTitleBar.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Puts the drawn title bar on small windows and checks its buttons, the geometry and the effect of
// clicks. Most tests call WaylandTitleBar::add directly, before the window is shown, which makes
// the bar on whatever platform the tests run; the last one uses attach, which must do nothing
// there. The helpers find the bar by its object name and the buttons by their accessible names, so
// both are part of what is tested. These flags begin with CustomizeWindowHint, which switches off
// the toolkit's default decorations and leaves the hints that are listed.
constexpr Qt::WindowFlags Designed = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Sorted, so that the result does not depend on the order in which the buttons were created. The
// window must already have its bar.
QStringList buttons(const QWidget *window)
{
    QStringList names;
    const QWidget *bar = window->findChild<QWidget *>(QStringLiteral("titleBar"));
    for (const QToolButton *button : bar->findChildren<QToolButton *>())
        names.append(button->accessibleName());
    names.sort();
    return names;
}

// Gives null when no button bears the name.
QToolButton *button(QWidget *window, const QString &name)
{
    for (QToolButton *button : window->findChildren<QToolButton *>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}
}

class TestWaylandTitleBar : public QObject
{
    Q_OBJECT

private slots:
    void offersOnlyTheButtonsAsked_data();
    void offersOnlyTheButtonsAsked();
    void contentsKeepTheirSizeBelowTheBar();
    void buttonsCloseAndMinimize();
    void nothingOffWayland();
};

void TestWaylandTitleBar::offersOnlyTheButtonsAsked_data()
{
    // Type and flags travel as plain integers and are cast back when the window is built.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("expected");
    const QString close = QStringLiteral("閉じる"), minimize = QStringLiteral("最小化");
    QTest::newRow("main window") << int(Qt::Window) << int(Designed | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
                                 << QStringList{close, minimize};
    QTest::newRow("tool window, close only") << int(Qt::Tool) << int(Designed) << QStringList{close};
    // A maximize asked for is still not offered: no window of ours may be maximized.
    QTest::newRow("maximize asked") << int(Qt::Window) << int(Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
                                    << QStringList{close, minimize};
    // With no hints given, Qt fills in a dialog's defaults, which include a close button.
    QTest::newRow("a dialog's defaults") << int(Qt::Dialog) << 0 << QStringList{close};
}

void TestWaylandTitleBar::offersOnlyTheButtonsAsked()
{
    QFETCH(int, type);
    QFETCH(int, flags);
    QFETCH(QStringList, expected);
    // Brought into the same order as the helper's result.
    expected.sort();
    QWidget window(nullptr, Qt::WindowType(type) | Qt::WindowFlags(flags));
    WaylandTitleBar::add(&window);
    QCOMPARE(buttons(&window), expected);
    // The toolkit's own title bar must not come back: the window is frameless for good.
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    // Making the window frameless must not change its type: a tool window remains one.
    QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::WindowType(type));
    // Adding twice changes nothing.
    WaylandTitleBar::add(&window);
    QCOMPARE(window.findChildren<QWidget *>(QStringLiteral("titleBar")).size(), 1);
}

void TestWaylandTitleBar::contentsKeepTheirSizeBelowTheBar()
{
    // Controls at fixed places, in a window of fixed size.
    QWidget placed(nullptr, Qt::Tool | Designed);
    placed.setFixedSize(303, 202);
    auto *label = new QLabel(QStringLiteral("Ver"), &placed);
    label->setGeometry(10, 20, 80, 17);
    WaylandTitleBar::add(&placed);
    const int bar = WaylandTitleBar::extra(&placed);
    // High enough for a line of the window's own text.
    QVERIFY(bar >= placed.fontMetrics().height());
    // The window grows by the bar and its controls move down by as much. With a bar of 24, the
    // size would become 303 by 226 and the label would go from y 20 to 44, its own size unchanged.
    QCOMPARE(placed.size(), QSize(303, 202 + bar));
    // Minimum and maximum have to grow together, or the fixed size would be lost.
    QCOMPARE(placed.minimumSize(), placed.maximumSize());
    QCOMPARE(label->geometry(), QRect(10, 20 + bar, 80, 17));

    // A window that lays itself out, menu bar and all.
    QMainWindow main(nullptr, Qt::Window | Designed | Qt::WindowMinimizeButtonHint);
    main.menuBar()->addMenu(QStringLiteral("ｹﾞｰﾑ(&G)"));
    auto *client = new QWidget;
    client->setFixedSize(533, 232);
    main.setCentralWidget(client);
    // The layout dictates the size here, so the bar has to be part of the layout: a mere resize
    // would be undone.
    main.layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Lays the window out now, so that before holds its true size without the bar.
    main.adjustSize();
    const QSize before = main.size();
    WaylandTitleBar::add(&main);
    // Shown before measuring, so that the final layout has been applied.
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.size(), before + QSize(0, WaylandTitleBar::extra(&main)));
    QCOMPARE(client->size(), QSize(533, 232));
    // The menu bar starts where the title bar ends, neither covered by it nor left with a gap.
    QCOMPARE(main.menuBar()->y(), WaylandTitleBar::extra(&main));
    const QWidget *titleBar = main.findChild<QWidget *>(QStringLiteral("titleBar"));
    QCOMPARE(titleBar->geometry(), QRect(0, 0, main.width(), WaylandTitleBar::extra(&main)));
}

void TestWaylandTitleBar::buttonsCloseAndMinimize()
{
    QDialog dialog(nullptr, Qt::Tool | Designed);
    // A third kind of window, whose contents are arranged by an ordinary layout.
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(new QLabel(QStringLiteral("OK")));
    WaylandTitleBar::add(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(button(&dialog, QStringLiteral("閉じる")), Qt::LeftButton);
    // Retried for a while, since closing may take effect only after events have been handled.
    QTRY_VERIFY(!dialog.isVisible());

    QWidget window(nullptr, Qt::Window | Designed | Qt::WindowMinimizeButtonHint);
    window.resize(200, 100);
    WaylandTitleBar::add(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button(&window, QStringLiteral("最小化")), Qt::LeftButton);
    QTRY_VERIFY(window.windowState() & Qt::WindowMinimized);
    // A minimized window still counts as visible in Qt, which tells minimizing from closing or
    // hiding.
    QVERIFY(window.isVisible());
}

// Holds only when the tests themselves run on a platform other than Wayland. There the window
// keeps its native frame: no extra height, no frameless flag, and the close button it asked for.
void TestWaylandTitleBar::nothingOffWayland()
{
    QWidget window(nullptr, Qt::Tool | Designed);
    WaylandTitleBar::attach(&window);
    QCOMPARE(WaylandTitleBar::extra(&window), 0);
    QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
}

// Real windows are shown and clicked, so a full QApplication is needed.
QTEST_MAIN(TestWaylandTitleBar)
#include "test_WaylandTitleBar.moc"
