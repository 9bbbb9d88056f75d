// SPDX-License-Identifier: MIT
// A label with mouse down, mouse up and click handlers.
#include "LinkLabel.h"

#include <QMouseEvent>

namespace VLVer {

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_mainButtonDown = true;
    event->accept();
    if (onMouseDown)
        onMouseDown();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is the main button pressed and released over the label; any button colours it.
    const bool click = event->button() == Qt::LeftButton && m_mainButtonDown
        && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_mainButtonDown = false;
    event->accept();
    if (onMouseUp)
        onMouseUp();
    if (click && onClick)
        onClick();
}

} // namespace VLVer
