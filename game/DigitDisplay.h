// SPDX-License-Identifier: MIT
// The digit strip and the two operations that put its pictures into display slots.
#pragma once

#include <QPixmap>

#include <array>

class QLabel;

class DigitDisplay
{
public:
    enum class OnError {
        Raise,     // the first failing step ends the call
        ResumeNext // a failing step is skipped and the next one runs
    };

    DigitDisplay();

    // The strip: element i holds the picture of the digit i.
    const std::array<QPixmap, 10> &Img() const { return m_img; }

    // The slot gets the strip's own picture object, not a copy of its pixels.
    void ShowDigit(QLabel *slot, int digit) const;
    void ShowDigits3(QLabel *hundreds, QLabel *tens, QLabel *units, const QString &decimalText,
                     OnError onError = OnError::Raise) const;

private:
    std::array<QPixmap, 10> m_img;
};
