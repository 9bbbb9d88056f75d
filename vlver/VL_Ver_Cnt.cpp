// SPDX-License-Identifier: MIT
// The version-information control and its dispatch.
#include "VL_Ver_Cnt.h"

#include "Form1.h"
#include "ControlFactory.h"
#include "Resources.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QThread>

#include <new>

namespace VLVer {

namespace {

// The library's reference to the about window, one per thread; empty between calls.
thread_local Form1 *t_aboutWindow = nullptr;

} // namespace

VL_Ver_Cnt::VL_Ver_Cnt()
{
    ControlFactory::objectCreated();
}

VL_Ver_Cnt::~VL_Ver_Cnt()
{
    ControlFactory::objectDestroyed();
}

Component::Result VL_Ver_Cnt::queryInterface(const QUuid &iid, void **object)
{
    if (!object)
        return Component::Results::InvalidPointer;
    *object = nullptr;
    if (iid == Component::UnknownId || iid == Component::DispatchId || iid == DefaultInterfaceId)
        *object = static_cast<Component::Dispatch *>(this);
    else if (iid == Component::ControlExtentId)
        *object = static_cast<Component::ControlExtent *>(this);
    else
        return Component::Results::NoInterface;
    addRef();
    return Component::Results::Ok;
}

std::uint32_t VL_Ver_Cnt::addRef()
{
    return ++m_references;
}

std::uint32_t VL_Ver_Cnt::release()
{
    const std::uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

Component::Result VL_Ver_Cnt::invoke(std::int32_t memberId, QVariantList &arguments)
{
    if (memberId != VersionMemberId)
        return Component::Results::MemberNotFound;
    if (arguments.size() != 3)
        return Component::Results::BadParameterCount;
    if (arguments.at(0).typeId() != QMetaType::QString || arguments.at(1).typeId() != QMetaType::QString
        || arguments.at(2).typeId() != QMetaType::Short)
        return Component::Results::TypeMismatch;
    // Widgets exist only on the application's own thread.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || QThread::currentThread() != qApp->thread())
        return Component::Results::WrongThread;
    try {
        Version(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2).value<qint16>());
    } catch (const std::bad_alloc &) {
        return Component::Results::OutOfMemory;
    } catch (...) {
        return Component::Results::Fail;
    }
    return Component::Results::Ok;
}

void VL_Ver_Cnt::Version(const QString &Title, const QString &Version, qint16 Modal)
{
    if (!t_aboutWindow)
        t_aboutWindow = new Form1;
    Form1 *window = t_aboutWindow;
    window->Label2->setText(Title);
    window->Label4->setText(QString::fromUtf8("Ver ") + Version);
    if (Modal == 1)
        window->showModal();
    else
        window->showModeless();
    t_aboutWindow = nullptr;
}

Component::Result VL_Ver_Cnt::setExtent(std::int32_t widthTwips, std::int32_t heightTwips)
{
    if (widthTwips < 0 || heightTwips < 0)
        return Component::Results::InvalidArgument;
    const bool changed = widthTwips != m_width || heightTwips != m_height;
    m_width = widthTwips;
    m_height = heightTwips;
    if (changed)
        UserControl_Resize();
    return Component::Results::Ok;
}

Component::Result VL_Ver_Cnt::extent(std::int32_t *widthTwips, std::int32_t *heightTwips)
{
    if (!widthTwips || !heightTwips)
        return Component::Results::InvalidPointer;
    *widthTwips = m_width;
    *heightTwips = m_height;
    return Component::Results::Ok;
}

Component::Result VL_Ver_Cnt::paint(QPainter *painter)
{
    if (!painter)
        return Component::Results::InvalidPointer;
    try {
        UserControl_Paint(painter);
    } catch (...) {
        return Component::Results::Fail;
    }
    return Component::Results::Ok;
}

void VL_Ver_Cnt::UserControl_Paint(QPainter *painter)
{
    setWidth(SizeTwips);
    setHeight(SizeTwips);
    painter->drawImage(0, 0, Resources::controlPicture());
}

void VL_Ver_Cnt::UserControl_Resize()
{
    setWidth(SizeTwips);
    setHeight(SizeTwips);
}

// A change of size raises the resize handler again; setting the same size raises nothing.
void VL_Ver_Cnt::setWidth(int twips)
{
    if (twips == m_width)
        return;
    m_width = twips;
    UserControl_Resize();
}

void VL_Ver_Cnt::setHeight(int twips)
{
    if (twips == m_height)
        return;
    m_height = twips;
    UserControl_Resize();
}

} // namespace VLVer
