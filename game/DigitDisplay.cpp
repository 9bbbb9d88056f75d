// SPDX-License-Identifier: MIT
#include "DigitDisplay.h"

#include "Failure.h"
#include "GameRules.h"

#include <QGuiApplication>
#include <QLabel>

// Loads the ten digit pictures once, failing if one is missing, then shows them on labels singly
// or as the steps of a three-digit number.
DigitDisplay::DigitDisplay()
{
    // On a scaled screen the pictures drawn at double size keep the bars sharp.
    const bool doubled = qApp && qApp->devicePixelRatio() > 1.0;
    for (int digit = 0; digit < 10; ++digit) {
        const QString path = QStringLiteral(":/pictures/digit%1%2.png").arg(digit).arg(doubled ? "@2x" : "");
        if (!m_img[digit].load(path))
            throw Failure(QStringLiteral("数字の画像 %1 を読み込めません。").arg(path));
        if (doubled)
            m_img[digit].setDevicePixelRatio(2.0);
    }
}

void DigitDisplay::ShowDigit(QLabel *slot, int digit) const
{
    if (digit < 0 || digit > 9)
        throw Failure(QStringLiteral("数字 %1 の画像はありません。").arg(digit));
    // A label repaints on every picture it is given, the one it shows too: a release would
    // repaint all three count slots where one digit changed.
    if (slot->pixmap().cacheKey() != m_img[digit].cacheKey())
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
            // Without Raise a failed step leaves its label's old picture and the next step still
            // runs; with it, labels already set keep their new pictures.
            if (onError == OnError::Raise)
                throw;
        }
    }
}
