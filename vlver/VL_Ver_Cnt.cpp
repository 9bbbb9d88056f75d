// SPDX-License-Identifier: MIT
// The version-information control and its dispatch.
#include "VL_Ver_Cnt.h"

#include "Form1.h"
#include "LibraryState.h"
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

bool readText(const Component::Variant &v, QString &out)
{
    if ((v.type & ~Component::VariantByReference) != Component::VariantText)
        return false;
    const char16_t *text = v.text;
    if (v.type & Component::VariantByReference) {
        if (!v.textReference)
            return false;
        text = *v.textReference;
    }
    out = QString(reinterpret_cast<const QChar *>(text), qsizetype(componentTextLength(text)));
    return true;
}

bool readInt16(const Component::Variant &v, qint16 &out)
{
    if ((v.type & ~Component::VariantByReference) != Component::VariantInt16)
        return false;
    if (v.type & Component::VariantByReference) {
        if (!v.int16Reference)
            return false;
        out = *v.int16Reference;
    } else {
        out = v.int16;
    }
    return true;
}

} // namespace

VL_Ver_Cnt::VL_Ver_Cnt()
    : m_thread(std::this_thread::get_id())
{
    LibraryState::objectCreated();
}

VL_Ver_Cnt::~VL_Ver_Cnt()
{
    LibraryState::objectDestroyed();
}

Component::Result VL_Ver_Cnt::queryInterface(const Component::Guid &iid, void **object)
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

Component::Result VL_Ver_Cnt::invoke(std::int32_t memberId, const Component::DispatchArguments &arguments,
                                     Component::Variant *result)
{
    if (!onOwnThread())
        return Component::Results::WrongThread;
    if (memberId != VersionMemberId)
        return Component::Results::MemberNotFound;
    if (arguments.count != 3)
        return Component::Results::BadParameterCount;
    if (!arguments.values)
        return Component::Results::InvalidPointer;
    QString title;
    QString version;
    qint16 modal = 0;
    if (!readText(arguments.values[0], title) || !readText(arguments.values[1], version)
        || !readInt16(arguments.values[2], modal))
        return Component::Results::TypeMismatch;
    // Widgets exist only on the application's own thread.
    const QCoreApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return Component::Results::Unexpected;
    if (QThread::currentThread() != app->thread())
        return Component::Results::WrongThread;
    if (result)
        *result = Component::Variant{};
    try {
        Version(title, version, modal);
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
    if (!onOwnThread())
        return Component::Results::WrongThread;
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
    if (!onOwnThread())
        return Component::Results::WrongThread;
    if (!widthTwips || !heightTwips)
        return Component::Results::InvalidPointer;
    *widthTwips = m_width;
    *heightTwips = m_height;
    return Component::Results::Ok;
}

Component::Result VL_Ver_Cnt::paint(QPainter *painter)
{
    if (!onOwnThread())
        return Component::Results::WrongThread;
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
