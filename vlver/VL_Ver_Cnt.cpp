// SPDX-License-Identifier: MIT
// The version-information control and its dispatch.
#include "VL_Ver_Cnt.h"

#include "ControlFactory.h"
#include "Form1.h"
#include "Resources.h"
#include "VersionControl.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QThread>

namespace VLVer {

namespace {

// The library's reference to the about window, one per thread; empty between calls.
thread_local Form1 *t_aboutWindow = nullptr;

} // namespace

// Counted here and released in the destructor, so ControlFactory::canUnload() stays false while a
// control lives.
VL_Ver_Cnt::VL_Ver_Cnt()
{
    ControlFactory::objectCreated();
}

VL_Ver_Cnt::~VL_Ver_Cnt()
{
    ControlFactory::objectDestroyed();
}

void VL_Ver_Cnt::invoke(qint32 member, QVariantList &arguments)
{
    if (member != VersionControl::VersionMember)
        Component::fail(QStringLiteral("メンバー 0x%1 はありません。").arg(quint32(member), 8, 16, QLatin1Char('0')));
    // The size is tested first so that the at() calls stay in range. Types must match exactly,
    // with no conversion: an int holding 1 is refused because it is not a 16-bit value.
    if (arguments.size() != 3 || arguments.at(0).typeId() != QMetaType::QString
        || arguments.at(1).typeId() != QMetaType::QString || arguments.at(2).typeId() != QMetaType::Short)
        Component::fail(QStringLiteral("Version の引数は文字列、文字列、16 ビット整数の 3 つです。"));
    // Widgets exist only on the application's own thread.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || QThread::currentThread() != qApp->thread())
        Component::fail(QStringLiteral("Version はアプリケーションのスレッドからしか呼べません。"));
    Version(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2).value<qint16>());
}

void VL_Ver_Cnt::Version(const QString &Title, const QString &Version, qint16 Modal)
{
    if (!t_aboutWindow)
        t_aboutWindow = new Form1;
    Form1 *window = t_aboutWindow;
    window->Label2->setText(Title);
    window->Label4->setText(QString::fromUtf8("Ver ") + Version);
    // Only 1 is modal; 0, 2 or -1 open the window modeless. After showModal() the window is
    // already deleted, so it must not be touched again.
    if (Modal == 1)
        window->showModal();
    else
        window->showModeless();
    // A modeless window deletes itself on closing, so keeping the pointer would leave it dangling.
    // The next call builds a new window, even if an earlier modeless one is still open.
    t_aboutWindow = nullptr;
}

// The requested size never lasts: 1200 by 300 is stored, then replaced at once by 480 by 480.
void VL_Ver_Cnt::resize(int widthTwips, int heightTwips)
{
    m_size = QSize(widthTwips, heightTwips);
    UserControl_Resize();
}

void VL_Ver_Cnt::UserControl_Paint(QPainter &painter)
{
    UserControl_Resize();
    painter.drawImage(0, 0, Resources::controlPicture());
}

void VL_Ver_Cnt::UserControl_Resize()
{
    m_size.setWidth(SizeTwips);
    m_size.setHeight(SizeTwips);
}

} // namespace VLVer
