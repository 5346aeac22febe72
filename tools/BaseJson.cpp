/*
 * Writes a question store as JSON text and fills a store from such text, with errors that name a
 * line and column. Reading runs in two stages: parseObject has parseStrict build the tree while
 * its callback notes in Places how far the reader had got at the keys and values of interest, then
 * readInfo and readQuestions, or informationFromJson, check the tree's shape and copy strings into
 * the store. The noted marks are turned into positions only when a message needs one. Marks are
 * offsets into Document::text, so the text and its Places belong together.
 */
#include "BaseJson.h"

#include "JsonErrors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::tool {

// Shared by the writer and both readers: the order here is the order in the output, and keys are
// matched exactly, case included. Version is written like the others, but a value read for it is
// not stored.
const InfoKey infoKeys[6] = {
    {Author, "Author"}, {Compositor, "Compositor"}, {Description, "Description"}, {Year, "Year"},
    {Site, "Site"},     {Version, "Version"},
};

namespace {

// Escapes in UTF-16 and converts the whole string at once: a character outside the basic plane is
// two QChars, which could not be converted to UTF-8 one by one.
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

// Only ready questions are written, without their numbers, so gaps close on reading: ready
// questions 1 and 3 come back as 1 and 2.
QByteArray baseToJson(const QuestionStore& store)
{
    QByteArray out;
    // An estimate that saves regrowth; longer texts still fit, since the array grows as needed.
    out.reserve(store.count() * 400 + 1024);
    out += "{\n  \"count\": ";
    // Slot 0 of QuestText holds the count's text, not a question, so "count" is a JSON string and
    // the loop below starts at 1.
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
    // With nothing written the bracket opened above closes at once, giving `[]`.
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

    // `reached` belongs to the caller and must outlive the iterator and its copies.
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
    // A pointer to shared state, because the parser works on its own copies of the iterator and
    // their progress must still reach the callback.
    const char** m_reached;
};

// Thrown from the parser callback to stop the parse, and caught in parseStrict. It is not a
// library exception, so it needs its own catch there.
struct DuplicateKey
{
    std::string key;
    std::size_t offset; // of the key's opening quote
};

// "в строке 3, столбце 14": lines and characters (not bytes) counted from 1.
QString positionText(QByteArrayView text, std::size_t offset)
{
    // An error at the end of the input may lie past the last byte; it is then reported just after
    // the text.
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
    // First and last apostrophe, so a quoted token that holds an apostrophe itself stays whole. A
    // single apostrophe makes `close` equal `open` and counts as no token.
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open != std::string::npos && close > open + 1) {
        const QByteArrayView token(message.data() + open + 1, qsizetype(close - open - 1));
        // Searched backwards and only in what was read, so a same token elsewhere does not win
        // over the nearest one. In "[1e400]" the reader stops after "]" with `reached` 7, and the
        // token is found at offset 1.
        const qsizetype at = text.first(qsizetype(end)).lastIndexOf(token);
        if (at >= 0)
            return std::size_t(at);
    }
    return end > 0 ? end - 1 : 0;
}

// The opening quote of the string whose closing quote is at `close`.
std::size_t openingQuote(QByteArrayView text, std::size_t close)
{
    // A quote inside the string is preceded by an odd number of backslashes, the opening one by
    // none. In "a\"b" with its quotes, closing at 5, the quote at 3 has one backslash and is
    // passed over, and the one at 0 is returned.
    for (qsizetype c = qsizetype(close) - 1; c >= 0; --c) {
        qsizetype escapes = 0;
        while (c - escapes - 1 >= 0 && text[c - escapes - 1] == '\\')
            ++escapes;
        if (text[c] == '"' && escapes % 2 == 0)
            return std::size_t(c);
    }
    return close;
}

// How far the reader had got at a parser event: enough to find where a key or
// value starts when a message needs it.
struct Mark
{
    // Bytes consumed, so the last character read is at `reached - 1`; 0 means no mark was noted.
    std::size_t reached = 0;
    bool opening = false; // a "[" or "{" was the last character read
};

std::size_t startOf(QByteArrayView text, Mark mark)
{
    // An unset mark, as Document::find gives for a missing key, points at the start of the
    // document.
    if (mark.reached == 0)
        return 0;
    qsizetype p = qsizetype(mark.reached) - 1;
    // The bracket is itself the start of the array or object.
    if (mark.opening)
        return std::size_t(p);
    // A number ends where the reader saw the character after it.
    while (p > 0 && QByteArrayView(" \t\r\n,]}").contains(text[p]))
        --p;
    // Strings go first: their text may hold commas, spaces or colons, at which the scan below
    // would stop too early.
    if (text[p] == '"')
        return openingQuote(text, std::size_t(p));
    // Numbers, true, false and null contain no separator, so they start right after the nearest
    // one. In "[12, 3]" the mark for 12 has `reached` 4: the step back passes the comma to offset
    // 2, and this loop ends at 1.
    while (p > 0 && !QByteArrayView(" \t\r\n,:[").contains(text[p - 1]))
        --p;
    return std::size_t(p);
}

// Where the parts the shape checks speak of stand in the document.
struct Places
{
    // Filled by note() during the parse. The parser gives depth 0 for the document itself, 1 for
    // members of the outer object, 2 for members of "info" and elements of "questions", 3 for the
    // fields of one question.
    Mark document;
    std::map<std::string, Mark> keys, values;         // of the outer object
    std::map<std::string, Mark> infoKeys, infoValues; // within "info"
    std::vector<Mark> questions;                      // the elements of "questions"
    // Parallel to `questions`: both grow together, so one index serves both.
    std::vector<std::array<Mark, 5>> fields;          // the first five of each

    void note(int depth, nlohmann::json::parse_event_t event, const Json& parsed, Mark mark)
    {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::key) {
            const std::string& key = parsed.get_ref<const std::string&>();
            // The key is remembered because the event for its value does not name it.
            if (depth == 1)
                keys[m_outerKey = key] = mark;
            else if (depth == 2 && m_outerKey == "info")
                infoKeys[m_infoKey = key] = mark;
            return;
        }
        // An array or object is marked when it opens. Its end event comes at the same depth and
        // must be skipped, or it would replace that mark or count as another element.
        mark.opening = event == Event::object_start || event == Event::array_start;
        if (!mark.opening && event != Event::value)
            return;
        if (depth == 0) {
            document = mark;
        } else if (depth == 1) {
            values[m_outerKey] = mark;
        } else if (depth == 2 && m_outerKey == "info") {
            infoValues[m_infoKey] = mark;
        } else if (depth == 2 && m_outerKey == "questions" &&
                   questions.size() <= std::size_t(MaxQuest)) {
            // The size check lets in MaxQuest + 1 marks: the one in excess is where readQuestions
            // points when there are too many questions.
            questions.push_back(mark);
            fields.emplace_back();
            m_field = 0;
        } else if (depth == 3 && m_outerKey == "questions" && !fields.empty() && m_field < 5) {
            // Further fields need no mark, since readQuestions refuses a question without exactly
            // five before it looks at single fields.
            fields.back()[std::size_t(m_field++)] = mark;
        }
    }

private:
    std::string m_outerKey;
    std::string m_infoKey;
    int m_field = 0;
};

// Strict RFC 8259 (no comments, no trailing commas, valid escapes and UTF-8,
// no raw control characters in strings), and every key at most once per object:
// with two "questions" the last would win without a word.
std::optional<Json> parseStrict(QByteArrayView text, QString& error, Places& places)
{
    const char* const begin = text.data();
    const char* reached = begin;
    // A stack with one set for each object now open, so the same key may appear in different
    // objects, nested ones included.
    std::vector<std::set<std::string>> keys;
    const Json::parser_callback_t callback = [&](int depth, nlohmann::json::parse_event_t event,
                                                 Json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        places.note(depth, event, parsed, {std::size_t(reached - begin)});
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::object_end) {
            keys.pop_back();
        } else if (event == Event::key) {
            std::string key = parsed.get<std::string>();
            // The callback runs right after the key's closing quote was read, so that quote is at
            // `reached - begin - 1`.
            if (!keys.back().insert(key).second)
                throw DuplicateKey{std::move(key),
                                   openingQuote(text, std::size_t(reached - begin) - 1)};
        }
        // False would make the parser drop the value from the result.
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
                russianJsonError(what);
    } catch (const nlohmann::json::exception& e) {
        // A number out of range and the like: no position of their own, but the
        // reader stopped just after the token they quote.
        error = u"ошибка JSON "_s +
                positionText(text, tokenStart(text, reached - begin, e.what())) + u": "_s +
                russianJsonError(withoutPrefix(e.what()));
    }
    return std::nullopt;
}

// The value must be a string, or get_ref throws; the callers check is_string() first.
QString toQString(const Json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// A parsed object and where its parts stand, for messages that name the place.
struct Document
{
    // A view of the caller's bytes, which must live as long as the document. It starts after any
    // BOM, as the marks do.
    QByteArrayView text;
    Json json;
    Places places;

    // "в строке 3, столбце 14: "
    QString at(Mark mark) const { return positionText(text, startOf(text, mark)) + u": "_s; }
    // Only for marks of key events, where the last character read is the key's closing quote.
    // startOf would not need this, but a key's mark is never 0 here, which the subtraction relies
    // on.
    QString atKey(Mark mark) const
    {
        return positionText(text, openingQuote(text, mark.reached - 1)) + u": "_s;
    }
    static Mark find(const std::map<std::string, Mark>& marks, const std::string& key)
    {
        const auto it = marks.find(key);
        return it == marks.end() ? Mark{} : it->second;
    }
};

// A missing "info" is accepted and leaves the fields as they are; null or another type is refused.
// Fields are stored as they are met, so baseFromJson empties the store after a failure.
bool readInfo(const Document& doc, const Json* value, QuestionStore& store, QString& error)
{
    if (!value)
        return true;
    if (!value->is_object()) {
        error =
            doc.at(Document::find(doc.places.values, "info")) + u"\"info\" должно быть объектом"_s;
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
            error = doc.atKey(Document::find(doc.places.infoKeys, it.key())) +
                    u"неизвестное поле \"info\": \""_s + key + u'"';
            return false;
        }
        if (!it.value().is_string()) {
            error = doc.at(Document::find(doc.places.infoValues, it.key())) +
                    u"значение \"info\".\""_s + key + u"\" должно быть строкой"_s;
            return false;
        }
        // Version must still be a known key with a string value, so that the output of baseToJson
        // can be read back, but its text is ignored.
        if (known->field != Version)
            store.BaseInformation[known->field] = toQString(it.value());
    }
    return true;
}

// A missing "questions" is an error placed at the document's start, while an empty array is valid
// and gives a count of 0.
bool readQuestions(const Document& doc, const Json* value, QuestionStore& store, QString& error)
{
    const Places& places = doc.places;
    if (!value || !value->is_array()) {
        error = doc.at(value ? Document::find(places.values, "questions") : places.document) +
                u"\"questions\" должно быть массивом"_s;
        return false;
    }
    // Comes before the loop, which thereby keeps `n` within the store's slots and the marks noted
    // for them.
    if (value->size() > std::size_t(MaxQuest)) {
        error = doc.at(places.questions[std::size_t(MaxQuest)]) + u"вопросов "_s +
                QString::number(value->size()) + u", а в базе их может быть не больше "_s +
                QString::number(MaxQuest);
        return false;
    }
    int n = 0;
    for (const Json& q : *value) {
        ++n;
        const QString where = u"вопрос "_s + QString::number(n) + u": "_s;
        // Exactly five elements also guarantee that the indexes below exist, both in `q` and in
        // the noted fields.
        if (!q.is_array() || q.size() != 5) {
            error = doc.at(places.questions[std::size_t(n) - 1]) + where +
                    u"нужен массив из пяти строк (текст и четыре ответа)"_s;
            return false;
        }
        for (std::size_t f = 0; f < 5; ++f) {
            if (!q[f].is_string()) {
                error = doc.at(places.fields[std::size_t(n) - 1][f]) + where +
                        u"текст и ответы должны быть строками"_s;
                return false;
            }
        }
        // Questions count from 1 in the store and from 0 in the JSON: element 0 goes to slot 1,
        // its string 0 as the text and strings 1 to 4 as answers 0 to 3.
        store.QuestText[n] = toQString(q[0]);
        for (int i = 0; i < 4; ++i)
            store.QuestVersions[n][i] = toQString(q[std::size_t(i) + 1]);
        store.QuestReady[n] = 1;
    }
    store.setCount(n);
    return true;
}

// Null when the key is absent. Otherwise the pointer leads into `object` and is valid only while
// that lives unchanged.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The object `json` holds (a BOM before it is passed over); `notObject` is the
// message for any other value.
bool parseObject(const QByteArray& json, const QString& notObject, Document& doc, QString& error)
{
    doc.text = json;
    // Left in, the BOM would count as one character and shift the columns of the first line by
    // one.
    if (doc.text.startsWith("\xEF\xBB\xBF"))
        doc.text = doc.text.sliced(3);
    std::optional<Json> parsed = parseStrict(doc.text, error, doc.places);
    if (!parsed)
        return false;
    if (!parsed->is_object()) {
        error = doc.at(doc.places.document) + notObject;
        return false;
    }
    doc.json = std::move(*parsed);
    return true;
}

} // namespace

// The store is emptied before parsing, so its old contents are gone even when the text is refused,
// and any failure leaves it empty.
bool baseFromJson(const QByteArray& json, QuestionStore& store, QString& error)
{
    store.freeAll();
    store.clearInformation();

    auto doc = std::make_unique<Document>();
    if (!parseObject(json, u"ожидался объект JSON с полями \"info\" и \"questions\""_s, *doc,
                     error))
        return false;
    for (auto it = doc->json.begin(); it != doc->json.end(); ++it) {
        // "count" is accepted because baseToJson writes it, but its value is not read: the number
        // of questions comes from the array.
        if (it.key() != "count" && it.key() != "info" && it.key() != "questions") {
            error = doc->atKey(Document::find(doc->places.keys, it.key())) +
                    u"неизвестное поле \""_s + QString::fromStdString(it.key()) + u'"';
            return false;
        }
    }
    if (!readInfo(*doc, member(doc->json, "info"), store, error) ||
        !readQuestions(*doc, member(doc->json, "questions"), store, error)) {
        store.freeAll();
        store.clearInformation();
        return false;
    }
    return true;
}

// Takes a whole base or a bare object of fields. Unlike baseFromJson it does not clear the store,
// so fields absent from the JSON keep their text, and unknown keys are passed over.
bool informationFromJson(const QByteArray& json, QuestionStore& store, QString& error)
{
    Document doc;
    if (!parseObject(json, u"нужен объект JSON со сведениями о базе"_s, doc, error))
        return false;
    const Json* info = member(doc.json, "info");
    // {"info": {"Author": "A"}} is read from the inner object, {"Author": "A"} from the outer one;
    // an "info" that is no object counts as an unknown key.
    const bool nested = info && info->is_object();
    if (!nested)
        info = &doc.json;
    for (const InfoKey& k : infoKeys) {
        const Json* value = member(*info, k.key);
        if (k.field == Version || !value)
            continue;
        if (!value->is_string()) {
            // The marks must come from the same level as the value: fields of the outer object are
            // noted in `values`, not `infoValues`.
            error =
                doc.at(Document::find(nested ? doc.places.infoValues : doc.places.values, k.key)) +
                u"поле «"_s + QLatin1StringView(k.key) + u"» должно быть строкой"_s;
            return false;
        }
        store.BaseInformation[k.field] = toQString(*value);
    }
    return true;
}

} // namespace qb::tool
