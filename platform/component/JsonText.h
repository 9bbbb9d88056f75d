// SPDX-License-Identifier: MIT
// Edits of the text of a JSON object that leave every byte outside the edited values as it was:
// numbers keep their digits, repeated names and hand-written layout stay.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>

class JsonText
{
public:
    // text must be a valid JSON object, or empty for a new one.
    explicit JsonText(const QByteArray &text);

    // Sets member `name` of the top object. An object value is merged into an object that is
    // there, name by name; any other value replaces the member's value only when it differs.
    // A repeated name edits its last member, the one that a reader takes.
    void set(const QString &name, const QJsonValue &value);
    // Removes every member `name` of the object in top-level member `group`.
    void remove(const QString &group, const QString &name);

    const QByteArray &text() const { return m_text; }

private:
    struct Member
    {
        QString name;
        qsizetype begin; // the name's opening quote
        qsizetype valueBegin;
        qsizetype valueEnd;
    };

    qsizetype top() const;
    qsizetype skipSpace(qsizetype at) const;
    qsizetype valueEnd(qsizetype at) const;
    QList<Member> members(qsizetype object) const;
    const Member *last(const QList<Member> &members, const QString &name) const;
    QJsonValue value(qsizetype begin, qsizetype end) const;
    void set(qsizetype object, int depth, const QString &name, const QJsonValue &value);

    QByteArray m_text;
};
