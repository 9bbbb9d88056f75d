// SPDX-License-Identifier: MIT
// Build helper: turns a committed XPM picture into the PNG that icon themes expect, or a set of
// them into the window icon as X11 carries it (_NET_WM_ICON: width, height, then ARGB pixels row
// by row, each a 32-bit little-endian number).
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstdio>

namespace {
bool writeWindowIcon(int count, char **names, const char *out)
{
    QByteArray icon;
    auto put = [&icon](quint32 value) {
        value = qToLittleEndian(value);
        icon.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    for (int i = 0; i < count; ++i) {
        const QImage image = QImage(QString::fromLocal8Bit(names[i]), "XPM").convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "xpm2png: cannot read %s\n", names[i]);
            return false;
        }
        put(image.width());
        put(image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                put(image.pixel(x, y));
    }
    QFile file(QString::fromLocal8Bit(out));
    return file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size() && file.flush();
}
}

int main(int argc, char *argv[])
{
    const bool windowIcon = argc > 3 && qstrcmp(argv[1], "--window-icon") == 0;
    if (argc != 3 && !windowIcon) {
        std::fprintf(stderr, "usage: xpm2png <in.xpm> <out.png> | xpm2png --window-icon <out> <in.xpm>...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (windowIcon)
        return writeWindowIcon(argc - 3, argv + 3, argv[2]) ? 0 : 1;
    QImage image;
    if (!image.load(QString::fromLocal8Bit(argv[1]), "XPM")) {
        std::fprintf(stderr, "xpm2png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpm2png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
