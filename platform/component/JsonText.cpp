// SPDX-License-Identifier: MIT
// A scanner that finds members and their values in JSON text that Qt has already found valid.
#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <optional>

namespace {

struct Member
{
    // {name: 0}, so that a name matches as a reader's lookup matches it: Qt keeps a leading
    // U+FEFF in a key it looks up by, yet drops it from the key it hands back.
    QJsonObject name;
    qsizetype begin; // the name's opening quote
    qsizetype valueBegin;
    qsizetype valueEnd;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(const QByteArray &t, qsizetype at)
{
    while (at < t.size() && isSpace(t[at]))
        ++at;
    return at;
}

// Where the top object begins; Qt reads past a byte order mark.
qsizetype top(const QByteArray &t)
{
    return skipSpace(t, t.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

// Where the value that begins at `at` ends.
qsizetype valueEnd(const QByteArray &t, qsizetype at)
{
    int depth = 0;
    for (; at < t.size(); ++at) {
        const char c = t[at];
        if (c == '"') {
            for (++at; at < t.size() && t[at] != '"'; ++at)
                at += t[at] == '\\';
            if (depth == 0)
                return at + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (depth > 0 && (c == '}' || c == ']')) {
            if (--depth == 0)
                return at + 1;
        } else if (depth == 0 && (c == ',' || c == '}' || c == ']' || isSpace(c))) {
            return at;
        }
    }
    return at;
}

QJsonValue valueOf(const QByteArray &t, qsizetype begin, qsizetype end)
{
    return QJsonDocument::fromJson("[" + t.mid(begin, end - begin) + "]").array().at(0);
}

QList<Member> members(const QByteArray &t, qsizetype object)
{
    QList<Member> found;
    for (qsizetype at = skipSpace(t, object + 1); at < t.size() && t[at] == '"';) {
        const qsizetype nameEnd = valueEnd(t, at);
        const qsizetype begin = skipSpace(t, skipSpace(t, nameEnd) + 1); // past the colon
        const QJsonObject name = QJsonDocument::fromJson("{" + t.mid(at, nameEnd - at) + ":0}").object();
        found.append({name, at, begin, valueEnd(t, begin)});
        at = skipSpace(t, found.last().valueEnd);
        if (at < t.size() && t[at] == ',')
            at = skipSpace(t, at + 1);
    }
    return found;
}

qsizetype lastIndex(const QList<Member> &list, const QString &name)
{
    qsizetype i = list.size() - 1;
    while (i >= 0 && !list.at(i).name.contains(name))
        --i;
    return i;
}

// A value as Qt writes a document, its lines after the first indented to `depth`.
QByteArray render(const QJsonValue &value, int depth)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson().trimmed().replace("\n", "\n" + QByteArray(4 * depth, ' '));
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void merge(QByteArray &t, qsizetype object, int depth, const QJsonObject &changes)
{
    const QByteArray indent(4 * depth + 4, ' ');
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QList<Member> list = members(t, object);
        const qsizetype i = lastIndex(list, it.key());
        if (i < 0) {
            const QByteArray member = render(it.key(), 0) + ": " + render(*it, depth + 1);
            if (list.isEmpty())
                t.replace(object + 1, valueEnd(t, object) - object - 2, "\n" + indent + member + "\n" + indent.chopped(4));
            else
                t.insert(list.last().valueEnd, ",\n" + indent + member);
            continue;
        }
        const Member &m = list.at(i);
        if (it->isObject() && t[m.valueBegin] == '{')
            merge(t, m.valueBegin, depth + 1, it->toObject());
        else if (valueOf(t, m.valueBegin, m.valueEnd) != *it)
            t.replace(m.valueBegin, m.valueEnd - m.valueBegin, render(*it, depth + 1));
    }
}

} // namespace

QByteArray JsonText::merge(QByteArray text, const QJsonObject &changes)
{
    if (text.trimmed().isEmpty())
        text = "{}\n";
    ::merge(text, top(text), 0, changes);
    return text;
}

QByteArray JsonText::remove(QByteArray t, const QString &group, const QString &name)
{
    const QList<Member> groups = members(t, top(t));
    const qsizetype g = lastIndex(groups, group);
    if (g < 0 || t[groups.at(g).valueBegin] != '{')
        return t;
    const qsizetype object = groups.at(g).valueBegin;
    for (;;) {
        const QList<Member> list = members(t, object);
        const qsizetype i = lastIndex(list, name);
        if (i < 0)
            return t;
        // With the comma before it, or after it when it is first; an only member leaves {}.
        const bool only = list.size() == 1;
        const qsizetype from = i > 0 ? list.at(i - 1).valueEnd : only ? object + 1 : list.at(0).begin;
        const qsizetype to = i > 0 ? list.at(i).valueEnd : only ? valueEnd(t, object) - 1 : list.at(1).begin;
        t.remove(from, to - from);
    }
}
