#include "spell/Speller.h"

#include "base/Parallel.h"
#include "base/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qb::spell {

namespace {

// A word list is a few megabytes at most; anything larger is not one.
constexpr qint64 MaxUserDictionary = 16LL * 1024 * 1024;

enum class Script
{
    Cyrillic,
    Latin,
    Mixed
};

Script scriptOf(const QString& word)
{
    bool cyrillic = false;
    bool latin = false;
    for (QChar c : word) {
        if (!c.isLetter())
            continue;
        if (c.script() == QChar::Script_Cyrillic)
            cyrillic = true;
        else
            latin = true;
    }
    if (cyrillic && latin)
        return Script::Mixed;
    return cyrillic ? Script::Cyrillic : Script::Latin;
}

// Letters that look the same in both scripts; a word typed with a wrong
// keyboard layout for one of them is unknown to both dictionaries.
constexpr char16_t LookAlikes[][2] = {{u'A', u'А'}, {u'B', u'В'}, {u'E', u'Е'}, {u'K', u'К'},
                                      {u'M', u'М'}, {u'H', u'Н'}, {u'O', u'О'}, {u'P', u'Р'},
                                      {u'C', u'С'}, {u'T', u'Т'}, {u'X', u'Х'}, {u'Y', u'У'},
                                      {u'a', u'а'}, {u'e', u'е'}, {u'o', u'о'}, {u'p', u'р'},
                                      {u'c', u'с'}, {u'x', u'х'}, {u'y', u'у'}};

QString inScript(QString word, bool toCyrillic)
{
    for (QChar& c : word) {
        for (const auto& pair : LookAlikes) {
            if (c == QChar(pair[toCyrillic ? 0 : 1])) {
                c = QChar(pair[toCyrillic ? 1 : 0]);
                break;
            }
        }
    }
    return word;
}

QString withLowerFirst(const QString& word)
{
    QString lower = word;
    lower[0] = lower[0].toLower();
    return lower;
}

// The file's words in its order; no file is no words when `missingIsEmpty`.
std::optional<Failure> readWordList(const QString& path, QStringList& words,
                                    bool missingIsEmpty = true)
{
    words.clear();
    if (missingIsEmpty && !QFileInfo::exists(path))
        return std::nullopt;
    QFile file;
    if (auto failure = openRegularFile(file, path, MaxUserDictionary))
        return failure;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failure::fromFile(file, path, false);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QString word = line.trimmed().toString();
        // A line the decoder could not read is no word anybody typed.
        if (!word.isEmpty() && !word.contains(QChar::ReplacementCharacter))
            words.append(word);
    }
    return std::nullopt;
}

} // namespace

QString userDictionaryFile(const QString& settingsFolder)
{
    return QDir::toNativeSeparators(
        QDir(settingsFolder).filePath(QStringLiteral("dictionary.txt")));
}

Speller::Speller(const QStringList& folders)
{
    if (auto files = findDictionary(folders, QStringLiteral("ru_RU")))
        m_ru = Dictionary::open(*files);
    if (!m_ru)
        return;
    if (auto files = findDictionary(folders, QStringLiteral("en_US")))
        m_en = Dictionary::open(*files);
}

Speller::~Speller() = default;

QString Speller::note() const
{
    if (!m_ru)
        return QStringLiteral("Проверка орфографии отключена: не найден русский словарь. "
                              "Установите пакеты hunspell-ru и hunspell-en-us.");
    if (!m_en)
        return QStringLiteral("Английские слова не проверяются: не найден английский словарь. "
                              "Установите пакет hunspell-en-us.");
    return {};
}

std::optional<Failure> Speller::loadUserDictionary(const QString& path)
{
    QStringList words;
    auto failure = readWordList(path, words);
    QSet<QString> loaded(words.cbegin(), words.cend());
    const std::lock_guard lock(m_mutex);
    m_userPath = path;
    // Each question dialog reloads the list: only a list that changed makes
    // the check window split its questions again.
    if (loaded != m_userWords) {
        m_userWords = std::move(loaded);
        ++m_ownWordsGeneration;
    }
    return failure;
}

QString Speller::userDictionaryPath() const
{
    const std::lock_guard lock(m_mutex);
    return m_userPath;
}

std::optional<Failure> Speller::addToUserDictionary(const QString& word)
{
    const QString path = userDictionaryPath();
    if (path.isEmpty())
        return Failure::fromNumber(FailNo::BadFileName);
    QStringList words;
    if (auto failure = readWordList(path, words))
        return failure;
    if (!words.contains(word))
        words.append(word);
    const QByteArray bytes = (words.join(u'\n') + u'\n').toUtf8();
    // The settings folder does not exist before the first setting is saved.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (auto failure = saveFileGuarded(path, bytes))
        return failure;
    const std::lock_guard lock(m_mutex);
    for (const QString& w : std::as_const(words))
        m_userWords.insert(w);
    ++m_ownWordsGeneration;
    return std::nullopt;
}

void Speller::addSessionWords(const QStringList& words)
{
    const std::lock_guard lock(m_mutex);
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty())
            m_sessionWords.insert(trimmed);
    }
    ++m_ownWordsGeneration;
}

std::optional<Failure> Speller::addSessionWordList(const QString& path)
{
    QStringList words;
    if (auto failure = readWordList(path, words, false))
        return failure;
    addSessionWords(words);
    return std::nullopt;
}

void Speller::ignore(const QString& word)
{
    const std::lock_guard lock(m_mutex);
    m_sessionWords.insert(word);
    ++m_ownWordsGeneration;
}

bool Speller::inUserWords(const QString& word) const
{
    auto holds = [this](const QString& w) {
        return m_userWords.contains(w) || m_sessionWords.contains(w);
    };
    // "Квиз" opening a sentence is the "квиз" of the list; "москва" is not "Москва".
    return holds(word) || (word[0].isUpper() && holds(withLowerFirst(word)));
}

bool Speller::askDictionaries(const QString& word)
{
    ++m_lookups;
    switch (scriptOf(word)) {
    case Script::Cyrillic:
        return m_ru->spell(word);
    case Script::Latin:
        return !m_en || m_en->spell(word);
    case Script::Mixed:
        break;
    }
    return false;
}

bool Speller::isKnownLocked(const QString& word)
{
    if (word.isEmpty() || !m_ru)
        return true;
    // A word the dictionaries know needs no look into the user's list.
    const auto it = m_known.constFind(word);
    if (it != m_known.constEnd() && *it)
        return true;
    if (inUserWords(word))
        return true;
    if (it != m_known.constEnd())
        return false;
    const bool known = askDictionaries(word);
    m_known.insert(word, known);
    return known;
}

bool Speller::isKnown(const QString& word)
{
    const std::lock_guard lock(m_mutex);
    return isKnownLocked(word);
}

std::vector<Word> Speller::misspelledWords(QStringView text)
{
    if (!isActive())
        return {};
    std::vector<Word> words = splitWords(text);
    // One lock for the whole text: the highlighter calls this on every keystroke.
    const std::lock_guard lock(m_mutex);
    words.erase(std::remove_if(words.begin(), words.end(),
                               [this](const Word& w) { return isKnownLocked(w.text); }),
                words.end());
    return words;
}

QStringList Speller::suggestWith(const Dictionary* ru, const Dictionary* en, const QString& word)
{
    QStringList out;
    auto addUnique = [&out](const QStringList& list) {
        for (const QString& s : list) {
            if (out.size() >= MaxSuggestions)
                return;
            if (!out.contains(s))
                out.append(s);
        }
    };
    switch (scriptOf(word)) {
    case Script::Cyrillic:
        addUnique(ru->suggest(word));
        break;
    case Script::Latin:
        if (en)
            addUnique(en->suggest(word));
        break;
    case Script::Mixed: {
        const QString cyrillic = inScript(word, true);
        const QString latin = inScript(word, false);
        if (ru->spell(cyrillic))
            addUnique({cyrillic});
        if (en && en->spell(latin))
            addUnique({latin});
        addUnique(ru->suggest(cyrillic));
        break;
    }
    }
    return out;
}

QStringList Speller::suggestions(const QString& word)
{
    if (!m_ru || word.isEmpty())
        return {};
    if (auto cached = cachedSuggestions(word))
        return *cached;
    QStringList list;
    {
        const std::lock_guard lock(m_mutex);
        list = suggestWith(m_ru.get(), m_en.get(), word);
    }
    const std::lock_guard lock(m_suggestionsMutex);
    m_suggestions.insert(word, list);
    return list;
}

std::optional<QStringList> Speller::cachedSuggestions(const QString& word) const
{
    const std::lock_guard lock(m_suggestionsMutex);
    const auto it = m_suggestions.constFind(word);
    if (it == m_suggestions.constEnd())
        return std::nullopt;
    return *it;
}

void Speller::suggestAll(const QStringList& words, int threads, const std::atomic<bool>* cancel,
                         Helpers helpers, const std::function<void()>& made)
{
    if (!m_ru)
        return;
    QStringList todo;
    {
        const std::lock_guard lock(m_suggestionsMutex);
        QSet<QString> seen;
        for (const QString& word : words) {
            if (!word.isEmpty() && !m_suggestions.contains(word) && !seen.contains(word)) {
                seen.insert(word);
                todo.append(word);
            }
        }
    }
    if (todo.isEmpty())
        return;
    // A worker first loads dictionaries of its own (a tenth of a second, and
    // one at a time: see Dictionary), then takes tens of milliseconds a word;
    // about sqrt(words) workers balance the two. This thread is one of them,
    // with the speller's own dictionaries unless they are to stay free.
    const auto wanted = qsizetype(std::lround(std::sqrt(double(todo.size()) * 0.4)));
    const bool withCaller = helpers == Helpers::WithCaller;
    const int workers = int(std::clamp<qsizetype>(wanted, 1, std::max(threads, 1)));
    const bool latin = std::any_of(todo.cbegin(), todo.cend(), [](const QString& w) {
        return scriptOf(w) != Script::Cyrillic;
    });
    const DictionaryFiles ruFiles = m_ru->files();
    const std::optional<DictionaryFiles> enFiles =
        m_en && latin ? std::optional<DictionaryFiles>(m_en->files()) : std::nullopt;
    std::atomic<qsizetype> next{0};
    // `shared`: the speller's own dictionaries, used under its lock.
    auto work = [&](const Dictionary* ru, const Dictionary* en, bool shared) {
        for (qsizetype i = next++; i < todo.size(); i = next++) {
            if (cancel && cancel->load())
                return;
            QStringList list;
            if (shared) {
                const std::lock_guard lock(m_mutex);
                list = suggestWith(ru, en, todo[i]);
            } else {
                list = suggestWith(ru, en, todo[i]);
            }
            {
                const std::lock_guard lock(m_suggestionsMutex);
                m_suggestions.insert(todo[i], std::move(list));
            }
            if (made)
                made();
        }
    };
    // A worker whose thread was refused runs here after the others: by then
    // there is seldom a word left to load dictionaries for.
    runTasks(workers, [&](int t) {
        if (t == 0 && withCaller) {
            work(m_ru.get(), m_en.get(), true);
            return;
        }
        if ((cancel && cancel->load()) || next.load() >= todo.size())
            return;
        const auto ru = Dictionary::open(ruFiles);
        const auto en = enFiles ? Dictionary::open(*enFiles) : nullptr;
        if (ru)
            work(ru.get(), en.get(), false);
    });
}

quint64 Speller::dictionaryLookups() const
{
    const std::lock_guard lock(m_mutex);
    return m_lookups;
}

quint64 Speller::ownWordsGeneration() const
{
    const std::lock_guard lock(m_mutex);
    return m_ownWordsGeneration;
}

} // namespace qb::spell
