// SPDX-License-Identifier: MIT
// How a stored best record and a click count are compared.
#pragma once

#include <QString>

class RecordRules
{
public:
    // Reads a decimal number from the start of the text, skipping blanks; stops at the
    // first character that cannot continue it. No number at all reads as 0.
    static double readNumber(const QString &text);

    // Strictly greater: an equal count does not replace the holder.
    static bool isNewRecord(const QString &countText, const QString &storedRecord);
};
