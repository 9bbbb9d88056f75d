// SPDX-License-Identifier: MIT
#include "RecordRules.h"

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
}

double RecordRules::readNumber(const QString &text)
{
    double value = 0;
    double scale = 0; // 0 while in the whole part, then 0.1, 0.01, ...
    bool negative = false;
    bool started = false;
    for (QChar c : text) {
        if (isBlank(c))
            continue;
        if (!started && (c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            negative = c == QLatin1Char('-');
            started = true;
        } else if (isDigit(c)) {
            const int digit = c.unicode() - '0';
            if (scale == 0) {
                value = value * 10 + digit;
            } else {
                value += digit * scale;
                scale /= 10;
            }
            started = true;
        } else if (c == QLatin1Char('.') && scale == 0) {
            scale = 0.1;
            started = true;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

bool RecordRules::isNewRecord(const QString &countText, const QString &storedRecord)
{
    return readNumber(countText) > readNumber(storedRecord);
}
