#pragma once

#include "base/mdlData.h"

#include <QByteArray>
#include <QString>

namespace qb::tool {

// The JSON form of a base: {"count": "<element 0>", "info": {"Author": ...,
// "Version": ...}, "questions": [[text, answer0, answer1, answer2, answer3], ...]}.
// Held questions in number order; answer 0 is the correct one. UTF-8, one
// question per line so that two dumps compare well with diff.
QByteArray baseToJson(const QuestionStore& store);

// Fills an emptied store from that form: questions numbered 1..n and the count
// set; "count" and "Version" are ignored, missing information fields are empty.
// On bad JSON or a wrong shape returns false with a message in `error` and
// leaves the store empty.
bool baseFromJson(const QByteArray& json, QuestionStore& store, QString& error);

// The information fields of an --info file: {"Author": ...}, or a dump whose
// "info" is taken. Fields given must be strings; "Version" and other keys are
// passed over. Strict JSON as above; false with a message in `error`.
bool informationFromJson(const QByteArray& json, QuestionStore& store, QString& error);

// The information keys in their usual order, with their store positions.
struct InfoKey
{
    InfoField field;
    const char* key;
};
extern const InfoKey infoKeys[6];

} // namespace qb::tool
