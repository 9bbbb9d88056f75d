// SPDX-License-Identifier: MIT
// Opening the about window again and again must not make the program grow: each opening's
// window, pictures and texts go when it closes.
#include "ComponentRegistry.h"
#include "ComponentLibrary.h"
#include "VersionControl.h"
#include "DllSelfRegister.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

// The second field of statm counts resident pages, so it is multiplied by the page size to give
// bytes. A file that cannot be opened gives -1, which the test's check that the first reading is
// above zero turns into a failure.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// Opens the window modally, as the version item does, and closes it with its OK button.
void openAndClose(Component::Control &site, int times)
{
    for (int i = 0; i < times; ++i) {
        // Queued before the call below because that call does not return while the modal window is
        // open. The timer fires inside the window's own event loop and closes it, which lets the
        // call return.
        QTimer::singleShot(0, Qt::PreciseTimer, [] {
            if (QWidget *about = QApplication::activeModalWidget())
                about->close();
        });
        QVariantList args{QStringLiteral("Zandor"), QStringLiteral("1.01"), QVariant::fromValue<qint16>(1)};
        site.invoke(0x60030000, args);
        // Processing events does not by itself carry out deferred deletions, so they are sent by
        // hand. Otherwise closed windows could pile up and look like a leak.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestAboutWindowMemory : public QObject
{
    Q_OBJECT

private slots:
    void fiveHundredOpeningsCostNoMoreThanTen();
};

void TestAboutWindowMemory::fiveHundredOpeningsCostNoMoreThanTen()
{
    TempHome home;
    ComponentRegistry::setMachineFile(home.path() + QStringLiteral("/machine/components.json"));
    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(VLVER_FILE))), SelfRegisterStatus::Ok);
    const std::unique_ptr<Component::Control> control = ComponentLibrary::createControl(VersionControl::ClassId);
    Component::Control &site = *control;

    // The first ten openings fill caches and load fonts and libraries, so those one-time costs
    // stay out of the measured growth.
    openAndClose(site, 10);
    const qint64 afterTen = residentBytes();
    openAndClose(site, 490);
    const qint64 afterFiveHundred = residentBytes();
    QVERIFY(afterTen > 0);
    qInfo("resident after 10 openings: %lld kB; after 500: %lld kB; growth %lld kB",
          afterTen / 1024, afterFiveHundred / 1024, (afterFiveHundred - afterTen) / 1024);
    // Spread over the 490 openings between the two readings, 1 MiB is about 2140 bytes each, so
    // even a small leak per opening shows.
    QVERIFY2(afterFiveHundred - afterTen <= 1024 * 1024, "500 openings grew the program by more than 1 MiB");
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(w->objectName() != QLatin1String("Form1"), "an about window outlived its closing");
}

QTEST_MAIN(TestAboutWindowMemory)
#include "test_AboutWindowMemory.moc"
