#include "BaseJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace qb::tool {

const InfoKey infoKeys[6] = {
    {Author, "Author"}, {Compositor, "Compositor"}, {Description, "Description"}, {Year, "Year"},
    {Site, "Site"},     {Version, "Version"},
};

namespace {

void appendString(QByteArray& out, const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped += u"\\\""_s;
            break;
        case u'\\':
            escaped += u"\\\\"_s;
            break;
        case u'\n':
            escaped += u"\\n"_s;
            break;
        case u'\r':
            escaped += u"\\r"_s;
            break;
        case u'\t':
            escaped += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += u"\\u00"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
            else
                escaped += c;
        }
    }
    escaped += u'"';
    out += escaped.toUtf8();
}

} // namespace

QByteArray baseToJson(const QuestionStore& store)
{
    QByteArray out;
    out.reserve(store.count() * 400 + 1024);
    out += "{\n  \"count\": ";
    appendString(out, store.QuestText[0]);
    out += ",\n  \"info\": {";
    for (int i = 0; i < 6; ++i) {
        out += i == 0 ? "\n    \"" : ",\n    \"";
        out += infoKeys[i].key;
        out += "\": ";
        appendString(out, store.BaseInformation[infoKeys[i].field]);
    }
    out += "\n  },\n  \"questions\": [";
    bool first = true;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        out += first ? "\n    [" : ",\n    [";
        first = false;
        appendString(out, store.QuestText[n]);
        for (const QString& answer : store.QuestVersions[n]) {
            out += ", ";
            appendString(out, answer);
        }
        out += ']';
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

namespace {

bool readInfo(const QJsonValue& value, QuestionStore& store, QString& error)
{
    if (value.isUndefined())
        return true;
    if (!value.isObject()) {
        error = u"\"info\" должно быть объектом"_s;
        return false;
    }
    const QJsonObject info = value.toObject();
    for (auto it = info.begin(); it != info.end(); ++it) {
        const InfoKey* known = nullptr;
        for (const InfoKey& k : infoKeys) {
            if (it.key() == QLatin1StringView(k.key))
                known = &k;
        }
        // An unknown key is most likely a misspelt one: refusing it keeps its
        // text from vanishing without notice.
        if (!known) {
            error = u"неизвестное поле \"info\": \""_s + it.key() + u'"';
            return false;
        }
        if (!it.value().isString()) {
            error = u"значение \"info\".\""_s + it.key() + u"\" должно быть строкой"_s;
            return false;
        }
        if (known->field != Version)
            store.BaseInformation[known->field] = it.value().toString();
    }
    return true;
}

bool readQuestions(const QJsonValue& value, QuestionStore& store, QString& error)
{
    if (!value.isArray()) {
        error = u"\"questions\" должно быть массивом"_s;
        return false;
    }
    const QJsonArray questions = value.toArray();
    if (questions.size() > MaxQuest) {
        error = u"вопросов "_s + QString::number(questions.size()) +
                u", а в базе их может быть не больше "_s + QString::number(MaxQuest);
        return false;
    }
    int n = 0;
    for (const QJsonValue& q : questions) {
        ++n;
        const QString where = u"вопрос "_s + QString::number(n) + u": "_s;
        const QJsonArray fields = q.toArray();
        if (!q.isArray() || fields.size() != 5) {
            error = where + u"нужен массив из пяти строк (текст и четыре ответа)"_s;
            return false;
        }
        for (const QJsonValue& f : fields) {
            if (!f.isString()) {
                error = where + u"текст и ответы должны быть строками"_s;
                return false;
            }
        }
        store.QuestText[n] = fields[0].toString();
        for (int i = 0; i < 4; ++i)
            store.QuestVersions[n][i] = fields[i + 1].toString();
        store.QuestReady[n] = 1;
    }
    store.setCount(n);
    return true;
}

} // namespace

bool baseFromJson(const QByteArray& json, QuestionStore& store, QString& error)
{
    store.freeAll();
    store.clearInformation();

    QByteArray text = json;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = u"ошибка JSON в позиции "_s + QString::number(parseError.offset) + u": "_s +
                parseError.errorString();
        return false;
    }
    if (!doc.isObject()) {
        error = u"ожидался объект JSON с полями \"info\" и \"questions\""_s;
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != u"count"_s && it.key() != u"info"_s && it.key() != u"questions"_s) {
            error = u"неизвестное поле \""_s + it.key() + u'"';
            return false;
        }
    }
    if (!readInfo(root.value(u"info"_s), store, error) ||
        !readQuestions(root.value(u"questions"_s), store, error)) {
        store.freeAll();
        store.clearInformation();
        return false;
    }
    return true;
}

} // namespace qb::tool
