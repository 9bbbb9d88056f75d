// SPDX-License-Identifier: MIT
// A counter that holds nothing until first assigned; adding 1 to nothing gives 1.
#pragma once

#include <QString>

#include <optional>

class VariantCounter
{
public:
    bool isEmpty() const { return !m_value.has_value(); }
    void addOne() { m_value = m_value.value_or(0) + 1; }
    void reset() { m_value = 0; }
    // Numeric equality; nothing matches no constant a handler tests for.
    bool equals(qint64 constant) const { return m_value && *m_value == constant; }
    qint64 value() const { return m_value.value_or(0); }
    // The decimal text; nothing gives the empty text.
    QString text() const { return m_value ? QString::number(*m_value) : QString(); }

private:
    std::optional<qint64> m_value;
};
