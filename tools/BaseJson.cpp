#include "BaseJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

using Json = nlohmann::json;

// Walks the text for the parser and remembers how far it has read: its
// callback, which sees each key, is not told where the key stands.
class ReadingIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    ReadingIterator(const char* at, const char** reached) : m_at(at), m_reached(reached) {}
    reference operator*() const { return *m_at; }
    ReadingIterator& operator++()
    {
        *m_reached = ++m_at;
        return *this;
    }
    ReadingIterator operator++(int)
    {
        ReadingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ReadingIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const ReadingIterator& other) const { return m_at != other.m_at; }

private:
    const char* m_at;
    const char** m_reached;
};

struct DuplicateKey
{
    std::string key;
    std::size_t offset; // of the key's opening quote
};

// "в строке 3, столбце 14": lines and characters (not bytes) counted from 1.
QString positionText(QByteArrayView text, std::size_t offset)
{
    offset = std::min<std::size_t>(offset, std::size_t(text.size()));
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[qsizetype(i)]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return u"в строке "_s + QString::number(line) + u", столбце "_s + QString::number(column);
}

// The library's words without its "[json.exception.out_of_range.406] " tag.
std::string withoutPrefix(const char* what)
{
    std::string text = what;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("] ");
        if (close != std::string::npos)
            text.erase(0, close + 2);
    }
    return text;
}

// Where the token a message quotes ('1e400') starts, looking back from `reached`;
// the last character read when the message quotes none.
std::size_t tokenStart(QByteArrayView text, std::ptrdiff_t reached, const char* what)
{
    const std::size_t end = std::size_t(std::clamp<std::ptrdiff_t>(reached, 0, text.size()));
    const std::string message = what;
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open != std::string::npos && close > open + 1) {
        const QByteArrayView token(message.data() + open + 1, qsizetype(close - open - 1));
        const qsizetype at = text.first(qsizetype(end)).lastIndexOf(token);
        if (at >= 0)
            return std::size_t(at);
    }
    return end > 0 ? end - 1 : 0;
}

// Strict RFC 8259 (no comments, no trailing commas, valid escapes and UTF-8,
// no raw control characters in strings), and every key at most once per object:
// with two "questions" the last would win without a word.
std::optional<Json> parseStrict(QByteArrayView text, QString& error)
{
    const char* const begin = text.data();
    const char* reached = begin;
    std::vector<std::set<std::string>> keys;
    const Json::parser_callback_t callback = [&](int, nlohmann::json::parse_event_t event,
                                                 Json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::object_end) {
            keys.pop_back();
        } else if (event == Event::key) {
            std::string key = parsed.get<std::string>();
            if (!keys.back().insert(key).second) {
                // Back from the closing quote to the opening one.
                const char* quote = reached - 1;
                for (const char* c = quote - 1; c >= begin; --c) {
                    qsizetype escapes = 0;
                    while (c - escapes - 1 >= begin && c[-escapes - 1] == '\\')
                        ++escapes;
                    if (*c == '"' && escapes % 2 == 0) {
                        quote = c;
                        break;
                    }
                }
                throw DuplicateKey{std::move(key), std::size_t(quote - begin)};
            }
        }
        return true;
    };
    try {
        return Json::parse(ReadingIterator(begin, &reached),
                           ReadingIterator(begin + text.size(), &reached), callback);
    } catch (const DuplicateKey& duplicate) {
        error = u"ошибка JSON "_s + positionText(text, duplicate.offset) + u": ключ \""_s +
                QString::fromStdString(duplicate.key) + u"\" повторяется в одном объекте"_s;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's own words after its "line …, column …:" prefix.
        std::string what = e.what();
        const std::size_t column = what.find("column ");
        const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
        if (colon != std::string::npos)
            what.erase(0, colon + 2);
        else
            what = withoutPrefix(e.what());
        // e.byte counts from 1 and points at the last character read.
        error = u"ошибка JSON "_s + positionText(text, e.byte > 0 ? e.byte - 1 : 0) + u": "_s +
                QString::fromStdString(what);
    } catch (const nlohmann::json::exception& e) {
        // A number out of range and the like: no position of their own, but the
        // reader stopped just after the token they quote.
        error = u"ошибка JSON "_s + positionText(text, tokenStart(text, reached - begin, e.what())) +
                u": "_s + QString::fromStdString(withoutPrefix(e.what()));
    }
    return std::nullopt;
}

QString toQString(const Json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

bool readInfo(const Json* value, QuestionStore& store, QString& error)
{
    if (!value)
        return true;
    if (!value->is_object()) {
        error = u"\"info\" должно быть объектом"_s;
        return false;
    }
    for (auto it = value->begin(); it != value->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        const InfoKey* known = nullptr;
        for (const InfoKey& k : infoKeys) {
            if (it.key() == k.key)
                known = &k;
        }
        // An unknown key is most likely a misspelt one: refusing it keeps its
        // text from vanishing without notice.
        if (!known) {
            error = u"неизвестное поле \"info\": \""_s + key + u'"';
            return false;
        }
        if (!it.value().is_string()) {
            error = u"значение \"info\".\""_s + key + u"\" должно быть строкой"_s;
            return false;
        }
        if (known->field != Version)
            store.BaseInformation[known->field] = toQString(it.value());
    }
    return true;
}

bool readQuestions(const Json* value, QuestionStore& store, QString& error)
{
    if (!value || !value->is_array()) {
        error = u"\"questions\" должно быть массивом"_s;
        return false;
    }
    if (value->size() > std::size_t(MaxQuest)) {
        error = u"вопросов "_s + QString::number(value->size()) +
                u", а в базе их может быть не больше "_s + QString::number(MaxQuest);
        return false;
    }
    int n = 0;
    for (const Json& q : *value) {
        ++n;
        const QString where = u"вопрос "_s + QString::number(n) + u": "_s;
        if (!q.is_array() || q.size() != 5) {
            error = where + u"нужен массив из пяти строк (текст и четыре ответа)"_s;
            return false;
        }
        for (const Json& f : q) {
            if (!f.is_string()) {
                error = where + u"текст и ответы должны быть строками"_s;
                return false;
            }
        }
        store.QuestText[n] = toQString(q[0]);
        for (int i = 0; i < 4; ++i)
            store.QuestVersions[n][i] = toQString(q[std::size_t(i) + 1]);
        store.QuestReady[n] = 1;
    }
    store.setCount(n);
    return true;
}

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The object `json` holds (a BOM before it is passed over); `notObject` is the
// message for any other value.
std::optional<Json> parseObject(const QByteArray& json, const QString& notObject, QString& error)
{
    QByteArrayView text = json;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    std::optional<Json> doc = parseStrict(text, error);
    if (doc && !doc->is_object()) {
        error = notObject;
        doc.reset();
    }
    return doc;
}

} // namespace

bool baseFromJson(const QByteArray& json, QuestionStore& store, QString& error)
{
    store.freeAll();
    store.clearInformation();

    const std::optional<Json> doc =
        parseObject(json, u"ожидался объект JSON с полями \"info\" и \"questions\""_s, error);
    if (!doc)
        return false;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        if (it.key() != "count" && it.key() != "info" && it.key() != "questions") {
            error = u"неизвестное поле \""_s + QString::fromStdString(it.key()) + u'"';
            return false;
        }
    }
    if (!readInfo(member(*doc, "info"), store, error) ||
        !readQuestions(member(*doc, "questions"), store, error)) {
        store.freeAll();
        store.clearInformation();
        return false;
    }
    return true;
}

bool informationFromJson(const QByteArray& json, QuestionStore& store, QString& error)
{
    const std::optional<Json> doc =
        parseObject(json, u"нужен объект JSON со сведениями о базе"_s, error);
    if (!doc)
        return false;
    const Json* info = member(*doc, "info");
    if (!info || !info->is_object())
        info = &*doc;
    for (const InfoKey& k : infoKeys) {
        const Json* value = member(*info, k.key);
        if (k.field == Version || !value)
            continue;
        if (!value->is_string()) {
            error = u"поле «"_s + QLatin1StringView(k.key) + u"» должно быть строкой"_s;
            return false;
        }
        store.BaseInformation[k.field] = toQString(*value);
    }
    return true;
}

} // namespace qb::tool
