// SPDX-License-Identifier: MIT
#include "GameRules.h"

#include "Failure.h"
#include "VariantCounter.h"

short GameRules::buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return LeftButton;
    case Qt::RightButton:
        return RightButton;
    case Qt::MiddleButton:
        return MiddleButton;
    // 0 equals neither number that countingButton can return, so other buttons never match.
    default:
        return 0;
    }
}

short GameRules::countingButton(const QString &mouseSet)
{
    return mouseSet == QLatin1String("Right") ? RightButton : LeftButton;
}

QString GameRules::octalText(const VariantCounter &count)
{
    // A count of 83 gives "123": 1 * 64 + 2 * 8 + 3.
    return QString::number(count.value(), 8);
}

// The steps hold views into t, so the text behind it must outlive them.
QVarLengthArray<GameRules::DigitStep, 3> GameRules::threeDigitSteps(QStringView t)
{
    static constexpr QStringView zero = u"0";
    switch (t.size()) {
    case 1:
        return {{0, zero}, {1, zero}, {2, t}};
    // Two digits leave the hundreds slot out: "10" gives steps for slots 1 and 2 only.
    case 2:
        return {{1, t.sliced(0, 1)}, {2, t.sliced(1, 1)}};
    case 3:
        // Units first, hundreds last.
        return {{2, t.sliced(2, 1)}, {1, t.sliced(1, 1)}, {0, t.sliced(0, 1)}};
    default:
        return {};
    }
}

int GameRules::digitValue(QStringView text)
{
    // The size is tested first, since an empty text has no character to read.
    if (text.size() != 1 || text.at(0) < QLatin1Char('0') || text.at(0) > QLatin1Char('9'))
        throw Failure(QStringLiteral("型が一致しません: \"%1\" は数字ではありません。").arg(text));
    return text.at(0).unicode() - '0';
}
