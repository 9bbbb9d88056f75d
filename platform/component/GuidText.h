// SPDX-License-Identifier: MIT
// The text form of a 128-bit identifier: "{67A0B1E5-D084-11D1-BA4F-444553540000}".
#pragma once

#include "ComponentAbi.h"

#include <QString>

#include <optional>

class GuidText
{
public:
    static QString toText(const Component::Guid &guid);
    // Accepts exactly the braced form, hex digits in either case.
    static std::optional<Component::Guid> fromText(const QString &text);
};
