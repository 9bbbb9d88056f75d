// SPDX-License-Identifier: MIT
#include "DisplayGroup.h"

#include "DigitDisplay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>

namespace {
// Name: the group's heading; value and text: its digits.
class DisplayGroupAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DisplayGroupAccessible(DisplayGroup *group)
        : QAccessibleWidget(group, QAccessible::StaticText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return digits();
        return QAccessibleWidget::text(t);
    }

    // The text interface: the digits, read-only, without selection or cursor.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = digits();
        if (endOffset < 0 || endOffset > shown.size())
            endOffset = int(shown.size());
        startOffset = qBound(0, startOffset, endOffset);
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(digits().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QString digits() const { return static_cast<DisplayGroup *>(widget())->digits(); }
};

QAccessibleInterface *displayGroupFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DisplayGroup") && object && object->isWidgetType())
        return new DisplayGroupAccessible(static_cast<DisplayGroup *>(object));
    return nullptr;
}
}

DisplayGroup::DisplayGroup(const QString &name, const QList<QLabel *> &slots_, QWidget *parent)
    : QWidget(parent)
    , m_slots(slots_)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(displayGroupFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)

    setObjectName(name);
    setAccessibleName(name);
    // Behind everything, taking no input and painting nothing: no one sees it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QRect area;
    for (QLabel *slot : m_slots) {
        area |= slot->geometry();
        slot->installEventFilter(this);
    }
    setGeometry(area);
    lower();
}

QString DisplayGroup::digits() const
{
    QString shown;
    for (const QLabel *slot : m_slots) {
        const QVariant digit = slot->property(DigitDisplay::ShownDigitProperty);
        if (digit.isValid())
            shown += QString::number(digit.toInt());
    }
    return shown;
}

bool DisplayGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QString shown = digits();
        if (shown != m_shown && QAccessible::isActive()) {
            QAccessibleTextUpdateEvent update(this, 0, m_shown, shown);
            QAccessible::updateAccessibility(&update);
        }
        m_shown = shown;
    }
    return QWidget::eventFilter(watched, event);
}
