// SPDX-License-Identifier: MIT
// The small decisions of the game window, kept apart from the widgets.
#pragma once

#include <QList>
#include <QString>
#include <Qt>

class VariantCounter;

class GameRules
{
public:
    // Mouse button numbers as the release handler receives them.
    static constexpr short LeftButton = 1;
    static constexpr short RightButton = 2;
    static constexpr short MiddleButton = 4;

    static short buttonNumber(Qt::MouseButton button);
    // Exactly "Right" selects the right button; anything else the left one.
    static short countingButton(const QString &mouseSet);
    // Base 8, no prefix, no leading zeros; nothing counted gives "0".
    static QString octalText(const VariantCounter &count);

    // One step of showing up to three digits: which slot (0 hundreds, 1 tens, 2 units)
    // and the text whose integer value it shows.
    struct DigitStep
    {
        int slot;
        QString text;
        bool operator==(const DigitStep &) const = default;
    };
    static QList<DigitStep> threeDigitSteps(const QString &decimalText);

    // The integer value of a digit text; throws Failure when it is not one.
    static int digitValue(const QString &text);
};
