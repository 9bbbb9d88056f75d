// SPDX-License-Identifier: MIT
#include "RecordRules.h"

#include <QRegularExpression>

double RecordRules::readNumber(const QString &text)
{
    // Blanks are skipped anywhere, between digits too.
    static const QRegularExpression blanks(QStringLiteral("[ \t\n\r]"));
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?"));
    return number.match(QString(text).remove(blanks)).captured().toDouble(); // 0 for a lone sign or nothing at all
}

bool RecordRules::isNewRecord(const QString &countText, const QString &storedRecord)
{
    return readNumber(countText) > readNumber(storedRecord);
}
