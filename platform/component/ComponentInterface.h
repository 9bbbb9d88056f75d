// SPDX-License-Identifier: MIT
// The interface between the component layer and the control libraries it loads. Both sides link
// the same Qt and C++ run time, so calls, arguments and failures cross as they are.
#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>

#include <memory>
#include <stdexcept>

namespace Component {

// A failure names what failed, for the player; the host's failure handling shows it.
[[noreturn]] inline void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

class Control
{
public:
    virtual ~Control() = default;
    // The caller's arguments in call order, by reference: a member reads them and leaves them
    // as they are. Throws on an unknown member, wrong arguments or a failing member.
    virtual void invoke(qint32 member, QVariantList &arguments) = 0;
};

class Factory
{
public:
    virtual std::unique_ptr<Control> create() = 0;
    // A lock keeps the library in use without a live control.
    virtual void lock(bool locked) = 0;

protected:
    ~Factory() = default;
};

} // namespace Component

// The entry points a control library exports by these names; registration throws on failure.
#define COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))
COMPONENT_EXPORT void DllRegisterServer();
COMPONENT_EXPORT void DllUnregisterServer();
// Null for a class that the library does not serve.
COMPONENT_EXPORT Component::Factory *DllGetClassObject(const QUuid &clsid);
// True only with no live object and no lock.
COMPONENT_EXPORT bool DllCanUnloadNow();
