// SPDX-License-Identifier: MIT
#include "ClickButton.h"

#include "GameRules.h"

#include <QMouseEvent>

// Leaves the left button to the push button and accepts the others itself, so that releasing any
// button on an enabled widget ends in one MouseUp.
ClickButton::ClickButton(QWidget *parent)
    : QPushButton(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void ClickButton::mousePressEvent(QMouseEvent *event)
{
    // The push button only takes the left button; keep the others here so their releases come back.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void ClickButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QPushButton::mouseReleaseEvent(event);
    else
        event->accept();
    // The base handler above emits clicked first, and a slot that disables the button there also
    // suppresses MouseUp.
    if (!isEnabled())
        return;

    // The bits add up: Shift with Alt gives 1 + 4 = 5.
    short shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    const QPoint at = event->position().toPoint();
    emit MouseUp(GameRules::buttonNumber(event->button()), shift, at.x(), at.y());
}
