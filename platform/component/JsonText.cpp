// SPDX-License-Identifier: MIT
// A scanner that finds members and values in JSON text that Qt has already found valid.
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray indent(int depth)
{
    return QByteArray(4 * depth, ' ');
}

// A value as Qt writes a whole document, its lines after the first indented to `depth`.
QByteArray render(const QJsonValue &value, int depth)
{
    if (!value.isObject() && !value.isArray()) {
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }
    const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return document.toJson().trimmed().replace("\n", "\n" + indent(depth));
}

} // namespace

JsonText::JsonText(const QByteArray &text)
    : m_text(text.trimmed().isEmpty() ? QByteArray("{}\n") : text)
{
}

qsizetype JsonText::skipSpace(qsizetype at) const
{
    while (at < m_text.size() && (m_text[at] == ' ' || m_text[at] == '\t' || m_text[at] == '\n' || m_text[at] == '\r'))
        ++at;
    return at;
}

qsizetype JsonText::valueEnd(qsizetype at) const
{
    int depth = 0;
    for (; at < m_text.size(); ++at) {
        const char c = m_text[at];
        if (c == '"') {
            for (++at; at < m_text.size() && m_text[at] != '"'; ++at) {
                if (m_text[at] == '\\')
                    ++at;
            }
            if (depth == 0)
                return at + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (depth > 0 && (c == '}' || c == ']')) {
            if (--depth == 0)
                return at + 1;
        } else if (depth == 0 && (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            return at;
        }
    }
    return at;
}

QList<JsonText::Member> JsonText::members(qsizetype object) const
{
    QList<Member> found;
    qsizetype at = skipSpace(object + 1);
    while (at < m_text.size() && m_text[at] == '"') {
        Member m;
        m.begin = at;
        const qsizetype nameEnd = valueEnd(at);
        m.name = value(at, nameEnd).toString();
        m.valueBegin = skipSpace(skipSpace(nameEnd) + 1); // past the colon
        m.valueEnd = valueEnd(m.valueBegin);
        found.append(m);
        at = skipSpace(m.valueEnd);
        if (at < m_text.size() && m_text[at] == ',')
            at = skipSpace(at + 1);
    }
    return found;
}

const JsonText::Member *JsonText::last(const QList<Member> &members, const QString &name) const
{
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        if (members.at(i).name == name)
            return &members.at(i);
    }
    return nullptr;
}

QJsonValue JsonText::value(qsizetype begin, qsizetype end) const
{
    return QJsonDocument::fromJson("[" + m_text.mid(begin, end - begin) + "]").array().at(0);
}

qsizetype JsonText::top() const
{
    // Qt reads past a byte order mark.
    return skipSpace(m_text.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

void JsonText::set(const QString &name, const QJsonValue &value)
{
    set(top(), 0, name, value);
}

void JsonText::set(qsizetype object, int depth, const QString &name, const QJsonValue &newValue)
{
    const QList<Member> list = members(object);
    const Member *member = last(list, name);
    if (!member) {
        const QByteArray text = render(name, 0) + ": " + render(newValue, depth + 1);
        if (list.isEmpty()) {
            const qsizetype close = valueEnd(object) - 1;
            m_text.replace(object + 1, close - object - 1, "\n" + indent(depth + 1) + text + "\n" + indent(depth));
        } else {
            m_text.insert(list.last().valueEnd, ",\n" + indent(depth + 1) + text);
        }
        return;
    }
    if (newValue.isObject() && m_text[member->valueBegin] == '{') {
        const qsizetype child = member->valueBegin;
        const QJsonObject values = newValue.toObject();
        for (auto it = values.begin(); it != values.end(); ++it)
            set(child, depth + 1, it.key(), it.value());
        return;
    }
    if (value(member->valueBegin, member->valueEnd) != newValue)
        m_text.replace(member->valueBegin, member->valueEnd - member->valueBegin, render(newValue, depth + 1));
}

void JsonText::remove(const QString &group, const QString &name)
{
    const Member *owner = last(members(top()), group);
    if (!owner || m_text[owner->valueBegin] != '{')
        return;
    const qsizetype object = owner->valueBegin;
    for (;;) {
        const QList<Member> list = members(object);
        const Member *member = last(list, name);
        if (!member)
            return;
        const qsizetype i = member - list.constData();
        if (i > 0) // from the end of the one before, its comma with it
            m_text.remove(list.at(i - 1).valueEnd, member->valueEnd - list.at(i - 1).valueEnd);
        else if (list.size() > 1)
            m_text.remove(member->begin, list.at(1).begin - member->begin);
        else
            m_text.remove(object + 1, valueEnd(object) - 1 - object - 1);
    }
}
