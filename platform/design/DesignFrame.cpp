// SPDX-License-Identifier: MIT
#include "DesignFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

// Draws the whole group box itself, calling no base paint: first the line, half a text height
// down, then the caption over it.
void DesignFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // An etched line all round, as the designs' frames have.
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);

    if (title().isEmpty())
        return;
    const int inset = metrics.averageCharWidth();
    const QRect caption(inset, 0, metrics.horizontalAdvance(title()) + 2 * 2, metrics.height());
    // Blanks the line behind the caption, so this must follow the line and precede the text.
    painter.fillRect(caption, palette().color(backgroundRole()));
    style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}
