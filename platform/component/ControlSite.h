// SPDX-License-Identifier: MIT
// A host's hold on one control, created by class identifier and called by dispatch member number.
#pragma once

#include "ComponentAbi.h"

#include <QString>
#include <QVariantList>

class ControlSite
{
public:
    // Throws Failure naming what failed: a bad identifier, a class not registered, a library
    // file that is gone or broken, a missing entry point, a damaged registry, a refusal.
    explicit ControlSite(const QString &clsid);
    ~ControlSite();
    ControlSite(const ControlSite &) = delete;
    ControlSite &operator=(const ControlSite &) = delete;

    // The arguments go by reference, as they are; throws Failure on a failure result.
    void invoke(qint32 memberId, QVariantList &args);

    // The control's extent interface, owned by the site; null when the control has none.
    Component::ControlExtent *extent() const { return m_extent; }

private:
    Component::Dispatch *m_dispatch = nullptr;
    Component::ControlExtent *m_extent = nullptr;
};
