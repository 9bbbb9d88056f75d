// SPDX-License-Identifier: MIT
// The pictures the program embeds are PNGs made at build time from the committed XPMs: they must
// show exactly what the XPMs show.
#include <QtTest>

#include <QImage>
#include <QImageReader>
#include <QResource>
#include <QtEndian>

// Compares the embedded pictures with the XPM files they come from, pixel by pixel. The first test
// walks a table of names and sizes and reads each PNG from the program's resources. The second
// walks one binary resource in which several icon sizes follow one another, keeping a running
// index that must end exactly at the end of the data. Both bring the XPM to 32-bit ARGB before
// comparing, so that differing storage formats do not matter.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void embeddedPictureMatchesItsSource_data();
    void embeddedPictureMatchesItsSource();
    void windowIconHoldsEverySizeAsItsSource();
};

void TestPictures::embeddedPictureMatchesItsSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (int digit = 0; digit < 10; ++digit) {
        const QString name = QStringLiteral("digit%1").arg(digit);
        QTest::newRow(qPrintable(name)) << name << QSize(36, 64);
        // The "@2x" pictures are separate files of twice the width and height, checked against
        // their own XPM.
        QTest::newRow(qPrintable(name + "@2x")) << name + "@2x" << QSize(72, 128);
    }
    for (int size : {16, 32, 48, 64, 128}) {
        const QString name = QStringLiteral("zndr-%1").arg(size);
        QTest::newRow(qPrintable(name)) << name << QSize(size, size);
    }
}

void TestPictures::embeddedPictureMatchesItsSource()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage source(QStringLiteral(PICTURES_DIR "/%1.xpm").arg(name), "XPM");
    QVERIFY2(!source.isNull(), "the XPM source does not load");
    QCOMPARE(source.size(), size);

    QImageReader reader(QStringLiteral(":/pictures/%1.png").arg(name));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage embedded = reader.read();
    QVERIFY2(!embedded.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(embedded.size(), size);
    // Checked before the conversion below, which gives both images an alpha channel and would hide
    // a difference.
    QCOMPARE(embedded.hasAlphaChannel(), source.hasAlphaChannel());
    const QImage want = source.convertToFormat(QImage::Format_ARGB32);
    const QImage got = embedded.convertToFormat(QImage::Format_ARGB32);
    // Stops at the first differing pixel, as QFAIL returns from the test. Colour values under full
    // transparency count as well.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3, the source has #%4").arg(x).arg(y)
                                     .arg(got.pixel(x, y), 8, 16, QChar('0')).arg(want.pixel(x, y), 8, 16, QChar('0'))));
}

void TestPictures::windowIconHoldsEverySizeAsItsSource()
{
    // X11 takes it as it is: width, height, then the ARGB pixels, each a 32-bit number.
    const QResource resource(QStringLiteral(":/pictures/zndr.netwmicon"));
    QVERIFY(resource.isValid());
    // data() hands out the bytes as stored, so a compressed resource would not start with a width.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const auto *values = reinterpret_cast<const quint32 *>(resource.data());
    const qint64 count = resource.size() / 4;
    qint64 at = 0;
    // The order is that of the data. The six sizes take 89600 pixels and 12 header numbers, 89612
    // values or 358448 bytes in total.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage source = QImage(QStringLiteral(PICTURES_DIR "/zndr-%1.xpm").arg(size), "XPM").convertToFormat(QImage::Format_ARGB32);
        // Makes sure that the header and pixels of this size lie within the data before they are
        // read; for 16 that is 2 + 256 = 258 values.
        QVERIFY(at + 2 + qint64(size) * size <= count);
        // The numbers are stored little-endian, and qFromLittleEndian reads them rightly on a
        // machine of either byte order.
        QCOMPARE(qFromLittleEndian(values[at]), quint32(size));
        QCOMPARE(qFromLittleEndian(values[at + 1]), quint32(size));
        at += 2;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, ++at)
                if (qFromLittleEndian(values[at]) != source.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1 px, pixel %2,%3 differs from the source").arg(size).arg(x).arg(y)));
    }
    // Nothing may follow the last picture.
    QCOMPARE(at, count);
}

QTEST_MAIN(TestPictures)
#include "test_Pictures.moc"
