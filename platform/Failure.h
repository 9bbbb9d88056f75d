// SPDX-License-Identifier: MIT
// A failure raised by a step; traps catch it, the application's dispatch shows the rest.
#pragma once

#include <QString>

#include <stdexcept>

class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }

    QString message() const { return QString::fromUtf8(what()); }
};
