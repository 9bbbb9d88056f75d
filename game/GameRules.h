// SPDX-License-Identifier: MIT
// The small decisions of the game window, kept apart from the widgets.
#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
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
    // and the text whose integer value it shows, a part of the text given or a "0". Nothing is
    // allocated: the count display runs this at every click.
    struct DigitStep
    {
        int slot;
        QStringView text;
        bool operator==(const DigitStep &) const = default;
    };
    static QVarLengthArray<DigitStep, 3> threeDigitSteps(QStringView decimalText);

    // The integer value of a digit text; throws Failure when it is not one.
    static int digitValue(QStringView text);
};
