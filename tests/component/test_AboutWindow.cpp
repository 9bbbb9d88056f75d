// SPDX-License-Identifier: MIT
// Version through the component layer: the about window's texts, showing, design and links.
#include "ComponentFixture.h"
#include "ComponentLibrary.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using namespace ComponentFixture;

// Records what the desktop was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls the handler by its name, "open", so this must stay a slot with that
    // name and a single QUrl argument.
    void open(const QUrl &url) { opened.append(url); }
};

// Counts resize events of a watched window.
class ResizeCounter : public QObject
{
public:
    int count = 0;
    // Counts and lets the event through: returning true would keep the resize from the window and
    // change the behaviour being measured.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }
};

// One control, made in initTestCase, serves all the tests; each opens its windows through invoke()
// and finds them by object name among the top-level widgets. Windows are therefore shared state,
// and cleanup() must leave none behind.
class TestAboutWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void modalOnlyForOne_data();
    void modalOnlyForOne();
    void texts_data();
    void texts();
    void twoModelessWindowsAreSeparate();
    void callersReferencesAreUnchanged();
    void windowIsAFixedToolWindow();
    void linesAreDrawnInSystemColours();
    void versionTextEndsAtTheRightEdge_data();
    void versionTextEndsAtTheRightEdge();
    void outerSizeIsHeldWithoutALoop();
    void linkColoursFollowAnyButton_data();
    void linkColoursFollowAnyButton();
    void linkClicksOpenTheDesktop();
    void linkClickWithNoHandlerLeavesWindowAlone();
    void secondWindowStartsBlue();
    void okAndCloseBoxBothDestroyTheWindow_data();
    void okAndCloseBoxBothDestroyTheWindow();

private:
    QWidget *openModeless(const QString &title = QStringLiteral("Zandor"), const QString &version = QStringLiteral("1.01"));
    template<typename T = QLabel>
    static T *child(QWidget *window, const char *name) { return window->findChild<T *>(QLatin1String(name)); }

    // Declared before the control so that it is destroyed after it: the temporary registry
    // outlasts the object created from it.
    QTemporaryDir m_dir;
    std::unique_ptr<Component::Control> m_site;
};

void TestAboutWindow::initTestCase()
{
    // The registry must be redirected first, since registerServer() writes to whatever registry is
    // current, and createControl() then finds the class through that entry.
    useTemporaryRegistry(m_dir);
    entries().registerServer();
    m_site = ComponentLibrary::createControl(ClassId);
}

void TestAboutWindow::cleanup()
{
    // Runs after failed tests too, so a window left by one test cannot upset the window counts of
    // the next.
    closeAllAboutWindows();
}

// Invoke() hands back no window, so the new one is found as the about window that was not in the
// list before the call. Gives null when none appeared, which callers check before use.
QWidget *TestAboutWindow::openModeless(const QString &title, const QString &version)
{
    const QList<QWidget *> before = aboutWindows();
    // The flag must be a qint16, because the control refuses a plain int; 0 makes the call return
    // without waiting for the window to close.
    QVariantList args{title, version, QVariant::fromValue<qint16>(0)};
    m_site->invoke(VersionMember, args);
    for (QWidget *w : aboutWindows()) {
        if (!before.contains(w))
            return w;
    }
    return nullptr;
}

// Only exactly 1 blocks. The rows 2 and -1 guard against a test for "not zero", which would make
// both of them modal.
void TestAboutWindow::modalOnlyForOne_data()
{
    QTest::addColumn<qint16>("modal");
    QTest::addColumn<bool>("blocks");
    QTest::newRow("1") << qint16(1) << true;
    QTest::newRow("0") << qint16(0) << false;
    QTest::newRow("2") << qint16(2) << false;
    QTest::newRow("-1") << qint16(-1) << false;
}

void TestAboutWindow::modalOnlyForOne()
{
    QFETCH(qint16, modal);
    QFETCH(bool, blocks);
    // The host's timers keep ticking while a modal window waits.
    int ticks = 0;
    // A precise 10 ms timer stands in for the host's work. It can tick during invoke() only if the
    // modal wait runs an event loop.
    QTimer host;
    host.setTimerType(Qt::PreciseTimer);
    host.setInterval(10);
    QObject::connect(&host, &QTimer::timeout, [&ticks] { ++ticks; });
    host.start();

    struct Seen { bool visible = false; Qt::WindowModality modality = Qt::NonModal; QString title, version; QWidget *parent = nullptr; };
    Seen seen;
    QPointer<QWidget> shown;
    // Queued before the call, this runs at the first turn of an event loop: inside invoke() for a
    // modal window, but only after it has returned for a modeless one. That difference is what the
    // checks below rely on.
    QTimer::singleShot(0, Qt::PreciseTimer, this, [&] {
        const QList<QWidget *> windows = aboutWindows();
        if (windows.size() != 1)
            return;
        // With any other number of windows, seen keeps its defaults and the checks on it fail.
        shown = windows.first();
        // The values are copied now because a modal window is already destroyed when they are
        // checked. The window is also the context of the closing timer below, so destroying it
        // first drops the pending click, which would otherwise touch locals of a finished test.
        seen = {shown->isVisible(), shown->windowModality(), child(shown, "Label2")->text(),
                child(shown, "Label4")->text(), shown->parentWidget()};
        // A modeless window is closed too, later, so that a wrongly modal one cannot hang the test.
        QTimer::singleShot(blocks ? 200 : 2000, Qt::PreciseTimer, shown.data(),
                           [&] { QTest::mouseClick(child<QPushButton>(shown, "Command1"), Qt::LeftButton); });
    });
    const int before = ticks;
    QVariantList args{QStringLiteral("Zandor"), QStringLiteral("1.01"), QVariant::fromValue<qint16>(modal)};
    m_site->invoke(VersionMember, args);
    if (blocks) {
        // Returned only after the window was closed, and the window is gone.
        QVERIFY(seen.visible);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // The QPointer clears itself when the widget is deleted, so null here means destroyed and
        // not merely hidden.
        QVERIFY(shown.isNull());
        QVERIFY(aboutWindows().isEmpty());
        // The window stays open for about 200 ms, roughly 20 ticks at 10 ms each. Asking for only
        // 5 leaves room for a slow machine.
        QVERIFY2(ticks - before >= 5, qPrintable(QString::number(ticks - before)));
    } else {
        QVERIFY(!seen.visible); // returned before the event loop ran at all
        // This wait runs the event loop, which lets the queued lambda fill in seen.
        QTRY_VERIFY(seen.visible);
        QCOMPARE(seen.modality, Qt::NonModal);
        QVERIFY(!shown.isNull());
        QVERIFY(shown->isVisible());
    }
    // Holds for both kinds: the window has no parent widget, even when it is modal.
    QCOMPARE(seen.parent, nullptr);
    QCOMPARE(seen.title, QStringLiteral("Zandor"));
    QCOMPARE(seen.version, QStringLiteral("Ver 1.01"));
}

// The label is "Ver " followed by the argument untouched, so " 1.01  " gives "Ver  1.01  " with
// two spaces after "Ver" and two at the end.
void TestAboutWindow::texts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("versionLabel");
    QTest::newRow("empty version keeps the space") << "Zandor" << "" << "Ver ";
    QTest::newRow("empty title") << "" << "1.01" << "Ver 1.01";
    QTest::newRow("untrimmed") << "  Zandor " << " 1.01  " << "Ver  1.01  ";
    QTest::newRow("markup shown as written") << "<b>Z</b>" << "<i>1</i>" << "Ver <i>1</i>";
    QTest::newRow("japanese") << "ｻﾞﾝﾄﾞｰﾙ" << "１．０１" << "Ver １．０１";
}

void TestAboutWindow::texts()
{
    QFETCH(QString, title);
    QFETCH(QString, version);
    QFETCH(QString, versionLabel);
    QWidget *window = openModeless(title, version);
    QVERIFY(window);
    QCOMPARE(child(window, "Label2")->text(), title);
    QCOMPARE(child(window, "Label4")->text(), versionLabel);
    // A QLabel guesses its format by default and would render <b>Z</b> as a bold Z; plain text
    // shows the tags.
    QCOMPARE(child(window, "Label2")->textFormat(), Qt::PlainText);
}

// Each call must build a window of its own with its own texts, and closing one must not touch the
// other. QPointers are used so that deletion can be seen.
void TestAboutWindow::twoModelessWindowsAreSeparate()
{
    QPointer<QWidget> first = openModeless(QStringLiteral("One"), QStringLiteral("1"));
    QPointer<QWidget> second = openModeless(QStringLiteral("Two"), QStringLiteral("2"));
    QVERIFY(first && second && first != second);
    QTRY_VERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(child(first, "Label2")->text(), QStringLiteral("One"));
    QCOMPARE(child(second, "Label4")->text(), QStringLiteral("Ver 2"));
    first->close();
    QTRY_VERIFY(first.isNull());
    QVERIFY(second && second->isVisible());
    QCOMPARE(child(second, "Label2")->text(), QStringLiteral("Two"));
}

void TestAboutWindow::callersReferencesAreUnchanged()
{
    // The arguments travel by reference; the control reads them and leaves them as they were.
    QVariantList args{QStringLiteral("Zandor"), QStringLiteral("1.01"), QVariant::fromValue<qint16>(2)};
    // The flag is 2, so the call is modeless and returns with its window still open, which the
    // last check counts.
    const QVariantList before = args;
    // An equal list could still be a detached copy, so the storage address of the first argument
    // is compared as well.
    const void *title = args.at(0).constData();
    m_site->invoke(VersionMember, args);
    QCOMPARE(args, before);
    QCOMPARE(args.at(0).constData(), title);
    // Variants of different integer types can compare equal, so the type is checked apart from the
    // value.
    QCOMPARE(args.at(2).typeId(), int(QMetaType::Short));
    QCOMPARE(aboutWindows().size(), 1);
}

void TestAboutWindow::windowIsAFixedToolWindow()
{
    QWidget *window = openModeless();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    const Qt::WindowFlags flags = window->windowFlags();
    // The window types share bits, and a dialog also has some of the bits of Qt::Tool. Only the
    // masked value tells them apart.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes are what makes the window fixed.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // With this attribute set, closing the about window as the last one open could end the host
    // application.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    // The order counts in this comparison: 32 pixels first, then 16.
    QCOMPARE(window->windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));

    auto *ok = child<QPushButton>(window, "Command1");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // Asks the window which child holds its focus, so the answer does not depend on the window
    // being active on the desktop.
    QCOMPARE(window->focusWidget(), ok);
    // No other control takes the focus.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w != ok)
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    }
}

void TestAboutWindow::linesAreDrawnInSystemColours()
{
    QWidget *window = openModeless();
    QVERIFY(window);
    // grab() renders the widget itself, so the test need not wait for the window to appear. The
    // coordinates below are pixels in that picture.
    const QImage image = window->grab().toImage();
    const QPalette palette = QApplication::palette();
    const QRgb colour3 = palette.color(QPalette::Mid).rgb(), colour9 = palette.color(QPalette::Light).rgb(),
               colour12 = palette.color(QPalette::Dark).rgb();
    QCOMPARE(image.pixel(8, 120), colour3);   // Line1, left
    QCOMPARE(image.pixel(200, 8), colour3);   // Line2, top
    QCOMPARE(image.pixel(288, 120), colour9); // Line3, right
    QCOMPARE(image.pixel(200, 152), colour9); // Line4, bottom
    QCOMPARE(image.pixel(200, 160), colour12); // Line5
    QCOMPARE(image.pixel(200, 161), colour9);  // Line6
    QCOMPARE(image.pixel(4, 4), palette.color(QPalette::Button).rgb()); // the button-face background
}

void TestAboutWindow::versionTextEndsAtTheRightEdge_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("short") << "1";
    QTest::newRow("game's") << "1.01";
    QTest::newRow("long") << "10.20.30";
}

void TestAboutWindow::versionTextEndsAtTheRightEdge()
{
    QFETCH(QString, version);
    QWidget *window = openModeless(QStringLiteral("Zandor"), version);
    QVERIFY(window);
    QLabel *label = child(window, "Label4");
    // The design measures in twips, 15 to a pixel, so the right edge is at 4215 / 15 = 281.
    QCOMPARE(label->geometry().x() + label->geometry().width(), 4215 / 15);
    // The last inked column of the text sits at the label's right edge.
    const QImage image = window->grab(label->geometry()).toImage();
    const QColor background = QApplication::palette().color(QPalette::Button);
    // Stays -1 when nothing was drawn, which then fails the comparison instead of passing by
    // chance.
    int lastInk = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != background)
                lastInk = x;
        }
    }
    // Less the last glyph's own right bearing, which a fixed-advance digit like "1" has plenty of.
    const int bearing = QFontMetrics(label->font()).rightBearing(version.back());
    // The last column is width - 1. For a label 60 wide and a bearing of 1, ink is expected at 58,
    // and 57 to 59 pass. A negative bearing, where the glyph overhangs, counts as 0.
    const int expected = image.width() - 1 - qMax(0, bearing);
    QVERIFY2(qAbs(lastInk - expected) <= 1, qPrintable(QStringLiteral("ink ends at %1, expected %2").arg(lastInk).arg(expected)));
}

void TestAboutWindow::outerSizeIsHeldWithoutALoop()
{
    QWidget *window = openModeless();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The outer size within the design's thin frame, whatever frame this platform draws.
    const QSize client = QSize(4575 / 15, 3345 / 15) - QSize(2, 21);
    // 4575 / 15 by 3345 / 15 is 305 by 223; less 2 and 21 for the frame, that leaves 303 by 202.
    // The check is retried because the size may settle only after the window is shown.
    QTRY_COMPARE(window->size(), client);

    // Installed once the size has settled, so that only events caused by the resize below are
    // counted.
    ResizeCounter counter;
    window->installEventFilter(&counter);
    window->resize(1000, 200);
    QTRY_COMPARE(window->size(), client);
    QTest::qWait(100);
    // Two events allow for one change to the wrong size and one back.
    QVERIFY2(counter.count <= 2, qPrintable(QString::number(counter.count)));
    // A window that kept correcting itself would go on adding events, so the count must stand
    // still through a second wait.
    const int settled = counter.count;
    QTest::qWait(100);
    QCOMPARE(counter.count, settled);
    window->removeEventFilter(&counter);
}

// Label6 is the mail link and Label5 the home page. The colours must follow each button listed,
// while only the left one opens anything.
void TestAboutWindow::linkColoursFollowAnyButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("mail, left") << "Label6" << Qt::LeftButton;
    QTest::newRow("mail, right") << "Label6" << Qt::RightButton;
    QTest::newRow("home page, left") << "Label5" << Qt::LeftButton;
    QTest::newRow("home page, right") << "Label5" << Qt::RightButton;
    QTest::newRow("home page, middle") << "Label5" << Qt::MiddleButton;
}

void TestAboutWindow::linkColoursFollowAnyButton()
{
    QFETCH(QString, name);
    QFETCH(Qt::MouseButton, button);
    UrlRecorder recorder;
    // Both schemes are sent to the recorder, so a click reaches no real browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    QWidget *window = openModeless();
    QVERIFY(window);
    auto *label = window->findChild<QLabel *>(name);
    // The text goes from blue to red while a button is held, and to the palette's highlight colour
    // once it is released.
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x0000FF));
    QTest::mousePress(label, button, {}, QPoint(2, 2));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xFF0000));
    QTest::mouseRelease(label, button, {}, QPoint(2, 2));
    QCOMPARE(label->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::Highlight));
    // Only the main button clicks.
    QCOMPARE(recorder.opened.size(), button == Qt::LeftButton ? 1 : 0);
    // Handlers belong to the whole process and the recorder is a local, so both must be unset
    // before it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestAboutWindow::linkClicksOpenTheDesktop()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    QWidget *window = openModeless();
    QVERIFY(window);
    QTest::mouseClick(child(window, "Label5"), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(child(window, "Label6"), Qt::LeftButton, {}, QPoint(2, 2));
    // A press that leaves the label before release is no click.
    QTest::mousePress(child(window, "Label6"), Qt::LeftButton, {}, QPoint(2, 2));
    // The release lands at (-20, -20), outside the label, and must add no third address.
    QTest::mouseRelease(child(window, "Label6"), Qt::LeftButton, {}, QPoint(-20, -20));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // The whole list is compared, so it proves the order of the two clicks and the absence of
    // further ones.
    QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(QStringLiteral("https://velmora.example/")),
                                           QUrl(QStringLiteral("mailto:zn@velmora.example"))}));
    QVERIFY(window->isVisible());
}

void TestAboutWindow::linkClickWithNoHandlerLeavesWindowAlone()
{
    // An empty PATH: no xdg-open, no browser, no mail program.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "");
    QWidget *window = openModeless();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    // Taken after the window is visible, so that any later difference comes from the clicks.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    QTest::mouseClick(child(window, "Label5"), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(child(window, "Label6"), Qt::LeftButton, {}, QPoint(2, 2));
    // Gives a message box that is opened with a delay the time to appear.
    QTest::qWait(50);
    // Restored ahead of the checks, because a failing check returns at once and later tests would
    // run without a PATH.
    qputenv("PATH", path);
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::topLevelWidgets(), before);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The visited colour belongs to one window: a link clicked in the first must not colour the links
// of the next.
void TestAboutWindow::secondWindowStartsBlue()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    QPointer<QWidget> first = openModeless();
    QTest::mouseClick(child(first, "Label5"), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(child(first, "Label6"), Qt::LeftButton, {}, QPoint(2, 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(child(first, "Label5")->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::Highlight));
    first->close();
    // The first window must be gone before the second is opened, so that the blue is seen on a new
    // window after the old one's destruction.
    QTRY_VERIFY(first.isNull());

    QWidget *second = openModeless();
    QCOMPARE(child(second, "Label5")->palette().color(QPalette::WindowText), QColor(0x0000FF));
    QCOMPARE(child(second, "Label6")->palette().color(QPalette::WindowText), QColor(0x0000FF));
}

void TestAboutWindow::okAndCloseBoxBothDestroyTheWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Enter on OK") << "enter";
    QTest::newRow("close box") << "close";
}

void TestAboutWindow::okAndCloseBoxBothDestroyTheWindow()
{
    QFETCH(QString, how);
    // A separate window that must still be open, with its title unchanged, after the about window
    // is gone.
    QWidget host;
    host.setWindowTitle(QStringLiteral("host"));
    host.show();
    QPointer<QWidget> window = openModeless();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    // Watches a child as well, to show that the controls are deleted along with the window.
    QPointer<QLabel> title = child(window, "Label2");
    auto *ok = child<QPushButton>(window, "Command1");
    if (how == QLatin1String("ok"))
        QTest::mouseClick(ok, Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(ok, Qt::Key_Return);
    else
        QVERIFY(window->close());
    // Retried because deletion may wait for the event loop after the window has closed.
    QTRY_VERIFY(window.isNull());
    QVERIFY(title.isNull());
    QVERIFY(host.isVisible());
    QCOMPARE(host.windowTitle(), QStringLiteral("host"));
    // Loading the same file again yields the library already in the process, so its answer takes
    // in the control held by m_site.
    QVERIFY(!entries().canUnloadNow()); // the test's control is still alive
}

// Creates the application object that widgets need and then runs the private slots. The moc output
// is included below because the Q_OBJECT classes are declared in this source.
QTEST_MAIN(TestAboutWindow)
#include "test_AboutWindow.moc"
