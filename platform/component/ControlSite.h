// SPDX-License-Identifier: MIT
// A host's hold on one control, created by class identifier and called by dispatch member number.
#pragma once

#include "ComponentAbi.h"

#include <QString>
#include <QVariantList>

#include <thread>

class ControlSite
{
public:
    // Throws Failure naming what failed: a bad identifier, a class not registered, a missing or
    // broken library, a missing entry point, a damaged registry, a factory that refused.
    explicit ControlSite(const QString &clsid);
    ~ControlSite();
    ControlSite(const ControlSite &) = delete;
    ControlSite &operator=(const ControlSite &) = delete;

    // QString travels as a text string by reference, qint16 as a 16-bit integer by reference,
    // an invalid QVariant as Empty. Throws Failure on any failure result.
    void invoke(qint32 memberId, const QVariantList &args);

    // The control's extent interface, owned by the site; null when the control has none.
    Component::ControlExtent *extent() const { return m_extent; }

private:
    Component::Dispatch *m_dispatch = nullptr;
    Component::ControlExtent *m_extent = nullptr;
    std::thread::id m_thread;
};
