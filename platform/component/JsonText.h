// SPDX-License-Identifier: MIT
// Edits of the text of a JSON object that leave every byte outside the edited values as it was:
// numbers keep their digits, repeated names and hand-written layout stay. The text must be
// valid JSON (Qt has read it), or empty for a new object.
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace JsonText {

// Merges `changes` into the object: an object into an object that is there, name by name; any
// other value replaces a member's value where it differs. A repeated name edits its last
// member, the one that a reader takes.
QByteArray merge(QByteArray text, const QJsonObject &changes);
// Removes every member `name` of the object in the top-level member `group`.
QByteArray remove(QByteArray text, const QString &group, const QString &name);

} // namespace JsonText
