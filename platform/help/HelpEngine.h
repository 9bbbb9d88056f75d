// SPDX-License-Identifier: MIT
// The help engine: opens help files in a modeless topics window.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QWidget;

namespace HelpCommand {
constexpr unsigned Tab = 15;
}

// Reports a missing or unreadable file itself; the caller need not look at the result.
bool WinHelpA(QWidget *owner, const QByteArray &helpFile, unsigned command, quintptr data);
