// SPDX-License-Identifier: MIT
// The pictures the program embeds are PNGs made at build time from the committed XPMs: they must
// show exactly what the XPMs show.
#include <QtTest>

#include <QImage>
#include <QImageReader>

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void embeddedPictureMatchesItsSource_data();
    void embeddedPictureMatchesItsSource();
};

void TestPictures::embeddedPictureMatchesItsSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (int digit = 0; digit < 10; ++digit) {
        const QString name = QStringLiteral("digit%1").arg(digit);
        QTest::newRow(qPrintable(name)) << name << QSize(36, 64);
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
    QCOMPARE(embedded.hasAlphaChannel(), source.hasAlphaChannel());
    const QImage want = source.convertToFormat(QImage::Format_ARGB32);
    const QImage got = embedded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3, the source has #%4").arg(x).arg(y)
                                     .arg(got.pixel(x, y), 8, 16, QChar('0')).arg(want.pixel(x, y), 8, 16, QChar('0'))));
}

QTEST_MAIN(TestPictures)
#include "test_Pictures.moc"
