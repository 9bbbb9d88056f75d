// SPDX-License-Identifier: MIT
#include "ApplicationSetup.h"

#include "DesignTable.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QResource>
#include <QStyle>
#include <QTranslator>
#include <QWindow>
#include <QtEndian>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
// On X11 every window of ours without an icon of its own gets the program's before it is mapped,
// from pixels in the form the property takes: decoding the pictures and converting them again
// for each window cost 6% of the instructions of a whole start.
class X11WindowIcon : public QObject
{
public:
    X11WindowIcon(xcb_connection_t *connection, QByteArray pixels)
        : QObject(qApp)
        , m_connection(connection)
        , m_pixels(std::move(pixels))
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, false, 12, "_NET_WM_ICON");
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt clears the property of a window without a QIcon once it has made it; a window is
        // shown after that and before it is mapped.
        if (event->type() == QEvent::Show && m_atom != XCB_ATOM_NONE) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && !window->parent() && window->icon().isNull())
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), m_atom,
                                    XCB_ATOM_CARDINAL, 32, uint32_t(m_pixels.size() / 4), m_pixels.constData());
        }
        return false;
    }

private:
    xcb_connection_t *m_connection;
    QByteArray m_pixels;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};
}

bool ApplicationSetup::apply(QTranslator &translator)
{
    // Every embedded size, so that task bars and switchers pick a sharp one at any scale.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        const QResource resource(QStringLiteral(":/pictures/zndr.netwmicon"));
        QByteArray pixels = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            pixels.detach();
            auto *values = reinterpret_cast<quint32 *>(pixels.data());
            for (qsizetype i = 0; i < pixels.size() / 4; ++i)
                values[i] = qFromLittleEndian(values[i]);
        }
        new X11WindowIcon(x11->connection(), pixels);
    } else {
        QIcon icon;
        for (const QString &name : QDir(QStringLiteral(":/pictures"), QStringLiteral("zndr-*.png")).entryList())
            icon.addFile(QStringLiteral(":/pictures/") + name);
        QApplication::setWindowIcon(icon);
    }

    // The designs are drawn on a light face in the 9-point interface font: a theme's dark face
    // would sink their fixed text colours, and a larger font would cut their captions. The
    // style's palette follows the desktop theme, a dark one too; the one every style starts from
    // does not.
    const QPalette themed = QApplication::style()->standardPalette();
    const bool dark = themed.color(QPalette::WindowText).lightness() > themed.color(QPalette::Window).lightness();
    QApplication::setPalette(dark ? QApplication::style()->QStyle::standardPalette() : themed);
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));

    // The design face, and Japanese text in the default font (menus, buttons, boxes).
    DesignTable::substituteFaces();

    if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QApplication::installTranslator(&translator);
    return true;
}
