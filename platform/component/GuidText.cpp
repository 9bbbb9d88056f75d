// SPDX-License-Identifier: MIT
// The text form of a 128-bit identifier.
#include "GuidText.h"

namespace {

// Converts identifiers to and from their braced text. fromText checks length, braces and dashes
// first, and that lets readHex index the text without bounds checks of its own.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Reads `digits` hex digits starting at `pos`; false on anything else.
bool readHex(const QString &text, int pos, int digits, quint64 &value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hexValue(text.at(pos + i));
        if (v < 0)
            return false;
        // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | quint64(v);
    }
    return true;
}

} // namespace

QString GuidText::toText(const Component::Guid &g)
{
    // Digits come out in upper case, so one identifier has one text.
    QString text = QString::asprintf("{%08X-%04X-%04X-%02X%02X-", g.data1, g.data2, g.data3, g.data4[0], g.data4[1]);
    for (int i = 2; i < 8; ++i)
        text += QString::asprintf("%02X", g.data4[i]);
    return text + QLatin1Char('}');
}

std::optional<Component::Guid> GuidText::fromText(const QString &text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.at(0) != QLatin1Char('{') || text.at(37) != QLatin1Char('}'))
        return std::nullopt;
    for (int dash : {9, 14, 19, 24}) {
        if (text.at(dash) != QLatin1Char('-'))
            return std::nullopt;
    }
    Component::Guid g{};
    quint64 v = 0;
    if (!readHex(text, 1, 8, v))
        return std::nullopt;
    g.data1 = quint32(v);
    if (!readHex(text, 10, 4, v))
        return std::nullopt;
    g.data2 = quint16(v);
    if (!readHex(text, 15, 4, v))
        return std::nullopt;
    g.data3 = quint16(v);
    // Offsets of the byte pairs; the step from 22 to 25 passes the dash at 24. The last pair ends
    // at 36, just before the closing brace.
    const int bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, v))
            return std::nullopt;
        g.data4[i] = quint8(v);
    }
    return g;
}
