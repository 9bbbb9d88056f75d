// SPDX-License-Identifier: MIT
// The control holds its own size of 480 x 480 twips, whatever a container or designer gives it.
#include "VL_Ver_Cnt.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestSizeLock : public QObject
{
    Q_OBJECT

private slots:
    void sizeLockHoldsFourEightyTwips_data();
    void sizeLockHoldsFourEightyTwips();
    void paintDrawsThePictureFromTheTopLeft();
};

void TestSizeLock::sizeLockHoldsFourEightyTwips_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::newRow("designer's 1000 x 200") << QSize(1000, 200);
    QTest::newRow("only wider") << QSize(960, 480);
    QTest::newRow("empty") << QSize(0, 0);
    QTest::newRow("exactly 480") << QSize(480, 480);
}

void TestSizeLock::sizeLockHoldsFourEightyTwips()
{
    QFETCH(QSize, requested);
    VLVer::VL_Ver_Cnt control;
    control.resize(requested.width(), requested.height());
    QCOMPARE(control.size(), QSize(480, 480));
}

void TestSizeLock::paintDrawsThePictureFromTheTopLeft()
{
    VLVer::VL_Ver_Cnt control;
    QImage canvas(48, 48, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        control.UserControl_Paint(painter);
    }
    QCOMPARE(canvas.pixel(0, 0), 0xFFC0C0C0u);   // silver frame, top left
    QCOMPARE(canvas.pixel(31, 31), 0xFF808080u); // gray frame, bottom right
    QCOMPARE(canvas.pixel(32, 32), 0xFFFFFFFFu); // nothing beyond 32 x 32
    QCOMPARE(control.size(), QSize(480, 480));
}

QTEST_MAIN(TestSizeLock)
#include "test_SizeLock.moc"
