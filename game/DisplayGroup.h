// SPDX-License-Identifier: MIT
// The digits of one display group, for screen readers: the pictures themselves say nothing.
// An invisible widget behind the group's slots carries the group's name and the digits shown.
#pragma once

#include <QList>
#include <QWidget>

class DigitDisplay;
class QLabel;

class DisplayGroup : public QWidget
{
    Q_OBJECT

public:
    DisplayGroup(const QString &name, const QList<QLabel *> &slots_, const DigitDisplay &strip, QWidget *parent);

    // The digits as shown, left to right; a slot without a picture adds nothing.
    QString digits() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QLabel *> m_slots;
    const DigitDisplay &m_strip;
    QString m_told;
};
