// SPDX-License-Identifier: MIT
#include "DigitDisplay.h"

#include "Failure.h"
#include "GameRules.h"

#include <QLabel>

DigitDisplay::DigitDisplay()
{
    for (int digit = 0; digit < 10; ++digit) {
        const QString path = QStringLiteral(":/pictures/digit%1.xpm").arg(digit);
        if (!m_img[digit].load(path))
            throw Failure(QStringLiteral("数字の画像 %1 を読み込めません。").arg(path));
    }
}

void DigitDisplay::ShowDigit(QLabel *slot, int digit) const
{
    if (digit < 0 || digit > 9)
        throw Failure(QStringLiteral("数字 %1 の画像はありません。").arg(digit));
    slot->setPixmap(m_img[digit]);
}

void DigitDisplay::ShowDigits3(QLabel *hundreds, QLabel *tens, QLabel *units, const QString &decimalText,
                               OnError onError) const
{
    QLabel *const places[] = {hundreds, tens, units};
    for (const GameRules::DigitStep &step : GameRules::threeDigitSteps(decimalText)) {
        try {
            ShowDigit(places[step.slot], GameRules::digitValue(step.text));
        } catch (const Failure &) {
            if (onError == OnError::Raise)
                throw;
        }
    }
}
