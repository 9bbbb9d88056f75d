// SPDX-License-Identifier: MIT
#include "RecordRules.h"

double RecordRules::readNumber(const QString &text)
{
    QString number;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        const bool sign = number.isEmpty() && (c == u'+' || c == u'-');
        if (!sign && !(c >= u'0' && c <= u'9') && !(c == u'.' && !number.contains(u'.')))
            break;
        number += c;
    }
    if (number.endsWith(u'.'))
        number.chop(1);
    return number.toDouble(); // 0 for a lone sign or nothing at all
}

bool RecordRules::isNewRecord(const QString &countText, const QString &storedRecord)
{
    return readNumber(countText) > readNumber(storedRecord);
}
