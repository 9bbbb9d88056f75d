// SPDX-License-Identifier: MIT
// The built VLVer.ocx as standard tools see it: its dynamic symbols and its named data sections.
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Inspects the finished library from outside, without loading it. nm and readelf list its symbols
// and dependencies, while section has objcopy dump one named data section into the temporary
// folder and returns its bytes, which the remaining tests compare with expected text or with the
// picture files. These tools have to be on the search path. When objcopy fails, section logs a
// warning and returns nothing, and the checks in its callers then fail.
class TestVLVerFile : public QObject
{
    Q_OBJECT

private slots:
    void exportsExactlyTheFourEntryPoints();
    void needsQtAndTheComponentLayerOnly();
    void typeLibraryDescribesTheControl();
    void versionRecordHoldsItsFields_data();
    void versionRecordHoldsItsFields();
    void iconsAreThePicturesInSixteenColours_data();
    void iconsAreThePicturesInSixteenColours();
    void toolboxBitmapIsSixteenByFifteenTrueColour();

private:
    QByteArray section(const char *name);
    QTemporaryDir m_dir;
};

QByteArray TestVLVerFile::section(const char *name)
{
    // Drops the leading dot, so .rsrc.TYPELIB.1 is dumped to rsrc.TYPELIB.1, a file that is not
    // hidden.
    const QString out = m_dir.filePath(QString::fromLatin1(name).mid(1));
    QProcess objcopy;
    // objcopy writes a copy of the file too; keep it in the temporary folder.
    objcopy.start(QStringLiteral("objcopy"), {QStringLiteral("--dump-section"), QLatin1String(name) + QLatin1Char('=') + out,
                                              QStringLiteral(VLVER_FILE), m_dir.filePath(QStringLiteral("copy.ocx"))});
    // A finished run is not enough: objcopy also ends, with a non-zero code, when it cannot do its
    // work. The limit of 30 seconds keeps a hanging tool from blocking the tests.
    if (!objcopy.waitForFinished(30000) || objcopy.exitCode() != 0) {
        qWarning("objcopy: %s", objcopy.readAllStandardError().constData());
        return {};
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestVLVerFile::exportsExactlyTheFourEntryPoints()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(VLVER_FILE)});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QSet<QString> defined;
    // A line of nm holds address, type and name, so three fields mark a symbol; the piece after
    // the last line feed has one empty field and is passed over.
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3)
            defined.insert(QString::fromLatin1(fields.last()));
    }
    // Anything else, a Qt template or a moc table, would show up here.
    QCOMPARE(defined, (QSet<QString>{QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer"),
                                     QStringLiteral("DllGetClassObject"), QStringLiteral("DllCanUnloadNow")}));

    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-W"), QStringLiteral("--dyn-syms"), QStringLiteral(VLVER_FILE)});
    QVERIFY(readelf.waitForFinished(30000));
    // A second view of the same table: readelf marks imports with UND, and a global function that
    // is defined here must have a name beginning with Dll.
    for (const QByteArray &line : readelf.readAllStandardOutput().split('\n')) {
        if (line.contains(" FUNC ") && line.contains("GLOBAL") && !line.contains(" UND "))
            QVERIFY2(line.contains(" Dll"), line.constData());
    }
}

void TestVLVerFile::needsQtAndTheComponentLayerOnly()
{
    // The control library carries nothing of the game: not its help window, not its failure
    // handling. It finds the component layer beside itself, wherever the folder is copied.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-dW"), QStringLiteral(VLVER_FILE)});
    QVERIFY(readelf.waitForFinished(30000));
    // A dependency that exists in the library's own folder counts as one of ours; one that is not
    // there is left out of the list.
    const QString folder = QFileInfo(QStringLiteral(VLVER_FILE)).path() + QLatin1Char('/');
    QStringList ours;
    QString runPath;
    // The brackets in the output hold the name: from a NEEDED line ending in [libzndrcomponent.so]
    // the group captures libzndrcomponent.so.
    const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[(.*)\\]"));
    const QRegularExpression runpath(QStringLiteral("\\(RUNPATH\\).*\\[(.*)\\]"));
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Ours are the libraries built beside it; the rest are Qt's and the system's.
        if (const auto m = needed.match(line); m.hasMatch() && QFile::exists(folder + m.captured(1)))
            ours.append(m.captured(1));
        if (const auto m = runpath.match(line); m.hasMatch())
            runPath = m.captured(1);
    }
    QCOMPARE(ours, QStringList{QStringLiteral("libzndrcomponent.so")});
    // The dynamic loader replaces $ORIGIN with the folder of the library that is being loaded. A
    // library linked with the older RPATH tag would leave runPath empty and fail here.
    QCOMPARE(runPath, QStringLiteral("$ORIGIN"));
}

void TestVLVerFile::typeLibraryDescribesTheControl()
{
    const QString text = QString::fromUtf8(section(".rsrc.TYPELIB.1"));
    // An empty text means the section gave nothing to read; stopping here keeps that apart from
    // wrong content.
    QVERIFY(!text.isEmpty());
    const QStringList expected = {
        QStringLiteral("library VL_Ver {67A0B1E9-D084-11D1-BA4F-444553540000} version 1.0 control"),
        QStringLiteral("helpstring \"Velmora VL_Ver version-information control\""),
        QStringLiteral("interface _VL_Ver_Cnt {67A0B1E4-D084-11D1-BA4F-444553540000} dual hidden nonextensible oleautomation"),
        QStringLiteral("method Version id 0x60030000 returns void"),
        QStringLiteral("param 1 Title BSTR byref in out"),
        QStringLiteral("param 2 Version BSTR byref in out"),
        QStringLiteral("param 3 Modal short byref in out"),
        QStringLiteral("dispinterface __VL_Ver_Cnt {67A0B1E6-D084-11D1-BA4F-444553540000} hidden nonextensible"),
        QStringLiteral("coclass VL_Ver_Cnt {67A0B1E5-D084-11D1-BA4F-444553540000} control"),
        QStringLiteral("implements _VL_Ver_Cnt default"),
        QStringLiteral("implements __VL_Ver_Cnt default source"),
    };
    // Blank lines and lines starting with # are left out, but the rest must match in number and
    // order.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('#')))
            lines.append(line);
    }
    QCOMPARE(lines, expected);
}

void TestVLVerFile::versionRecordHoldsItsFields_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("numeric file version") << "FILEVERSION" << "1.0.0.0";
    QTest::newRow("numeric product version") << "PRODUCTVERSION" << "1.0.0.0";
    QTest::newRow("language") << "Language" << "0x0411";
    QTest::newRow("code page") << "CodePage" << "1200";
    QTest::newRow("FileVersion") << "FileVersion" << "1.00";
    QTest::newRow("ProductVersion") << "ProductVersion" << "1.00";
    QTest::newRow("CompanyName") << "CompanyName" << "Velmora";
    QTest::newRow("LegalTrademarks") << "LegalTrademarks" << "Velmora";
    QTest::newRow("InternalName") << "InternalName" << "VLVer";
    QTest::newRow("OriginalFilename") << "OriginalFilename" << "VLVer.ocx";
    QTest::newRow("ProductName") << "ProductName" << "VLVer version-information control";
    QTest::newRow("LegalCopyright") << "LegalCopyright" << "Copyright (C) 1998 Velmora";
    // The value is empty but the line has to be there: with the key missing, matching would be an
    // empty list and not hold OLESelfRegister= as its one line.
    QTest::newRow("OLESelfRegister, present and empty") << "OLESelfRegister" << "";
}

void TestVLVerFile::versionRecordHoldsItsFields()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QStringList lines = QString::fromUtf8(section(".rsrc.VERSION.1")).split(QLatin1Char('\n'));
    // The anchor and the equals sign make the key match as a whole, so a longer name that contains
    // it is not picked up. Comparing with a list of one makes a duplicate line fail.
    const QStringList matching = lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(key) + QLatin1Char('=')));
    QCOMPARE(matching, QStringList{key + QLatin1Char('=') + value});
}

void TestVLVerFile::iconsAreThePicturesInSixteenColours_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("asset");
    QTest::newRow("32") << QByteArray(".rsrc.ICON.1.32") << 32 << QStringLiteral(PICTURES_DIR "/vlver-32.xpm");
    QTest::newRow("16") << QByteArray(".rsrc.ICON.1.16") << 16 << QStringLiteral(PICTURES_DIR "/vlver-16.xpm");
}

void TestVLVerFile::iconsAreThePicturesInSixteenColours()
{
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    QFETCH(QString, asset);
    const QByteArray bytes = section(name.constData());
    QFile file(asset);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The section is the picture file byte for byte, so changing a picture means building the
    // library again before this test.
    QCOMPARE(bytes, file.readAll());

    const QImage image = QImage::fromData(bytes, "XPM");
    QCOMPARE(image.size(), QSize(size, size));
    const QSet<QRgb> palette16 = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                  0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                  0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    QSet<QRgb> used;
    bool transparent = false;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y);
            // A transparent pixel has alpha 0 and cannot match the palette, whose entries are
            // opaque (FF first); it is noted and kept out of the colour check.
            if (qAlpha(p) == 0) {
                transparent = true;
                continue;
            }
            QVERIFY2(palette16.contains(p), qPrintable(QColor(p).name()));
            used.insert(p);
        }
    }
    QVERIFY(used.size() <= 16);
    QVERIFY(used.contains(0xFFFFFF00)); // the yellow bolt in both
    if (size == 32) {
        QVERIFY(!transparent);
        QCOMPARE(image.pixel(0, 0), 0xFFC0C0C0u);     // silver top-left frame
        QCOMPARE(image.pixel(31, 31), 0xFF808080u);   // gray bottom-right frame
        QVERIFY(used.contains(0xFF808000) && used.contains(0xFF00FF00)); // olive shading, green cross
    } else {
        QVERIFY(transparent);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
}

void TestVLVerFile::toolboxBitmapIsSixteenByFifteenTrueColour()
{
    const QByteArray bytes = section(".rsrc.BITMAP.30000");
    QFile file(QStringLiteral(PICTURES_DIR "/vlver-toolbox.bmp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(bytes, file.readAll());
    QVERIFY(bytes.startsWith("BM"));
    // Reads the header at byte offsets in the file's little-endian order, whatever the machine's
    // own. The file header takes 14 bytes, so the information header starts at 14, with its width
    // at 14 + 4 = 18 and its height at 14 + 8 = 22.
    auto le32 = [&bytes](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
    auto le16 = [&bytes](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    QCOMPARE(le32(14), 40);   // information header size
    QCOMPARE(le32(18), 16);   // width
    QCOMPARE(le32(22), 15);   // height, bottom-up
    // Bits per pixel, at 14 + 14 = 28: three bytes of colour for each pixel.
    QCOMPARE(le16(28), quint16(24));
    const QImage image = QImage::fromData(bytes, "BMP");
    QCOMPARE(image.size(), QSize(16, 15));
    QCOMPARE(image.pixel(0, 0), 0xFFC0C0C0u);
}

QTEST_GUILESS_MAIN(TestVLVerFile)
#include "test_VLVerFile.moc"
