/*
 * Decides which words of a text are unknown, what to suggest for them and whether they look like
 * names. A check goes through the cached dictionary answers, the user's and session words, and
 * then the dictionary of the word's script. Suggestions and near words are made on request, singly
 * or by several workers, and cached apart. m_mutex guards the speller's own dictionaries in use,
 * the word sets and the counters; m_suggestionsMutex guards the two result caches. The second may
 * be taken while the first is held, never the other way round, or two threads could deadlock.
 */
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

// Chooses the dictionary for a word. A mixed word is asked of neither in a check, so it is unknown
// unless the user's or session words hold it.
enum class Script
{
    Cyrillic,
    Latin,
    Mixed
};

// Digits and signs are skipped, so "COVID-19" is Latin. A letter that is not Cyrillic counts as
// Latin whatever its alphabet, and so does a word without letters.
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

// Changes look-alikes in one direction only. Letters without a twin stay as they are, so the
// result can still be mixed.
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

// The word must not be empty, since its first character is read and written unchecked.
QString withLowerFirst(const QString& word)
{
    QString lower = word;
    lower[0] = lower[0].toLower();
    return lower;
}

// A word list as it is on disk: its lines' bytes, and the word of each line
// that is one (empty for blank lines and for lines that are not UTF-8).
struct WordListFile
{
    // Line i and word i belong together: whatever adds or removes one must do the same to the
    // other, or a removal would hit the wrong line.
    QList<QByteArray> lines;
    QStringList words; // by line
    // Remembered so that bytes() gives back an unchanged list exactly as it was read, with or
    // without a final newline.
    bool endsWithNewline = true;

    QStringList knownWords() const
    {
        QStringList out;
        for (const QString& w : words) {
            if (!w.isEmpty())
                out.append(w);
        }
        return out;
    }
    QByteArray bytes() const
    {
        QByteArray out = lines.join('\n');
        if (!lines.isEmpty() && endsWithNewline)
            out += '\n';
        return out;
    }
};

// No file is no words when `missingIsEmpty`.
std::optional<Failure> readWordListFile(const QString& path, WordListFile& list,
                                        bool missingIsEmpty = true)
{
    // Cleared first, so that a failure leaves an empty list and not the words of an earlier read.
    list = {};
    if (missingIsEmpty && !QFileInfo::exists(path))
        return std::nullopt;
    QFile file;
    if (auto failure = openRegularFile(file, path, MaxUserDictionary))
        return failure;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failure::fromFile(file, path, false);
    // Splitting empty bytes would give one blank line, and a word added later would land on the
    // second line.
    if (bytes.isEmpty())
        return std::nullopt;
    list.endsWithNewline = bytes.endsWith('\n');
    list.lines = bytes.split('\n');
    // After a final newline the split leaves an empty piece: "a\nb\n" gives "a", "b" and "". Kept,
    // it would add a blank line to the file on saving.
    if (list.endsWithNewline)
        list.lines.removeLast();
    for (const QByteArray& line : std::as_const(list.lines)) {
        // A decoder for each line keeps one bad line from spoiling the next. Stateless makes a
        // character cut off at the line's end an error instead of a wait for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(line);
        // A line the decoder could not read is no word anybody typed here;
        // its bytes are kept all the same (a list in another encoding).
        list.words.append(decoder.hasError() ? QString() : text.trimmed());
    }
    return std::nullopt;
}

std::optional<Failure> readWordList(const QString& path, QStringList& words,
                                    bool missingIsEmpty = true)
{
    WordListFile list;
    auto failure = readWordListFile(path, list, missingIsEmpty);
    // Set after a failure too; the caller then gets an empty list.
    words = list.knownWords();
    return failure;
}

} // namespace

QString userDictionaryFile(const QString& settingsFolder)
{
    return QDir::toNativeSeparators(
        QDir(settingsFolder).filePath(QStringLiteral("dictionary.txt")));
}

Speller::Speller(const QStringList& folders)
{
    // The paths are kept apart from the opened dictionary: when opening fails, note() still needs
    // them to tell a damaged dictionary from one not found.
    m_ruFiles = findDictionary(folders, QStringLiteral("ru_RU"));
    if (m_ruFiles)
        m_ru = Dictionary::open(*m_ruFiles);
    // Without Russian the speller is off as a whole, so English is not even looked for.
    if (!m_ru)
        return;
    m_enFiles = findDictionary(folders, QStringLiteral("en_US"));
    if (m_enFiles)
        m_en = Dictionary::open(*m_enFiles);
}

Speller::~Speller() = default;

bool Speller::isActive() const
{
    // Both marks count: a worker's Dictionary of the same files may have failed while this
    // object's own flag is still clear.
    return m_ru && !m_ru->damaged() && !isDamaged(m_ru->files());
}

bool Speller::checksLatin() const
{
    return isActive() && m_en && !m_en->damaged() && !isDamaged(m_en->files());
}

QString Speller::note() const
{
    // Damage is asked about before absence. A dictionary that broke while loading leaves m_ru
    // empty too and would otherwise be reported as not found.
    if (m_ruFiles && isDamaged(*m_ruFiles))
        return damagedNote(*m_ruFiles) + QStringLiteral(" Орфография не проверяется.");
    if (!m_ru)
        return QStringLiteral("Проверка орфографии отключена: не найден русский словарь. "
                              "Установите пакеты hunspell-ru и hunspell-en-us.");
    if (m_enFiles && isDamaged(*m_enFiles))
        return damagedNote(*m_enFiles) + QStringLiteral(" Английские слова не проверяются.");
    if (!m_en)
        return QStringLiteral("Английские слова не проверяются: не найден английский словарь. "
                              "Установите пакет hunspell-en-us.");
    return {};
}

QString Speller::takeDamageNote()
{
    const bool damaged =
        (m_ruFiles && isDamaged(*m_ruFiles)) || (m_enFiles && isDamaged(*m_enFiles));
    // The flag is set only once there is damage, so earlier calls do not use up the message. The
    // exchange lets just one of several threads have it.
    if (!damaged || m_damageTold.exchange(true))
        return {};
    return note();
}

std::optional<Failure> Speller::loadUserDictionary(const QString& path)
{
    QStringList words;
    // Read before the lock is taken, so that checks do not wait for the disk.
    auto failure = readWordList(path, words);
    QSet<QString> loaded(words.cbegin(), words.cend());
    const std::lock_guard lock(m_mutex);
    // Taken even when reading failed, so later additions and removals go to this file.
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
    return changeUserDictionary(word, true);
}

std::optional<Failure> Speller::removeFromUserDictionary(const QString& word)
{
    return changeUserDictionary(word, false);
}

std::optional<Failure> Speller::changeUserDictionary(const QString& word, bool add)
{
    const QString path = userDictionaryPath();
    if (path.isEmpty())
        return Failure::fromNumber(FailNo::BadFileName);
    WordListFile list;
    // The file is read again instead of writing out the set in memory. This keeps lines added to
    // it since loading, blank lines and lines that are not UTF-8.
    if (auto failure = readWordListFile(path, list))
        return failure;
    bool changed = false;
    if (add && !list.words.contains(word)) {
        list.lines.append(word.toUtf8());
        list.words.append(word);
        // The new line is the last one now and gets its newline, even if the old last line had
        // none.
        list.endsWithNewline = true;
        changed = true;
    }
    // Goes backwards so that a removal does not shift the lines still to be visited, and does not
    // stop at a match, because a list may hold a word twice.
    for (qsizetype i = list.words.size() - 1; !add && i >= 0; --i) {
        if (list.words[i] == word) {
            list.lines.removeAt(i);
            list.words.removeAt(i);
            changed = true;
        }
    }
    if (changed) {
        // The settings folder does not exist before the first setting is saved.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Disk first, memory after: when saving fails, the words in use stay as they were.
        if (auto failure = saveFileGuarded(path, list.bytes()))
            return failure;
    }
    const QStringList words = list.knownWords();
    const std::lock_guard lock(m_mutex);
    // Replaces the whole set by what the file holds now, also when this call changed nothing in
    // it.
    m_userWords = QSet<QString>(words.cbegin(), words.cend());
    ++m_ownWordsGeneration;
    return std::nullopt;
}

QStringList Speller::userWords() const
{
    const std::lock_guard lock(m_mutex);
    QStringList words(m_userWords.cbegin(), m_userWords.cend());
    // A QSet has no order of its own, so without sorting the list could come out differently each
    // time.
    words.sort(Qt::CaseInsensitive);
    return words;
}

void Speller::addSessionWords(const QStringList& words)
{
    const std::lock_guard lock(m_mutex);
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty())
            m_sessionWords.insert(trimmed);
    }
    // Tells those who compare generations that their results may be out of date; it rises even if
    // each word was there already.
    ++m_ownWordsGeneration;
}

std::optional<Failure> Speller::addSessionWordList(const QString& path)
{
    QStringList words;
    // With false, a list that does not exist is not quietly taken as empty.
    if (auto failure = readWordList(path, words, false))
        return failure;
    // Takes m_mutex itself, so it must not be held here.
    addSessionWords(words);
    return std::nullopt;
}

void Speller::ignore(const QString& word)
{
    const std::lock_guard lock(m_mutex);
    m_sessionWords.insert(word);
    ++m_ownWordsGeneration;
}

// Called with m_mutex held and a word that is not empty, as word[0] is read unchecked.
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
    // Counts the words that got past the cache and the own words, mixed ones included.
    ++m_lookups;
    switch (scriptOf(word)) {
    case Script::Cyrillic:
        return m_ru->spell(word);
    case Script::Latin:
        // Without a working English dictionary Latin words pass as known; otherwise each of them
        // would be marked.
        return !checksLatin() || m_en->spell(word);
    case Script::Mixed:
        break;
    }
    return false;
}

// The caller holds m_mutex, which is not taken again here. The activity test comes first because
// askDictionaries uses m_ru without a check.
bool Speller::isKnownLocked(const QString& word)
{
    if (word.isEmpty() || !isActive())
        return true;
    // Also when the English dictionary broke after this word was asked.
    if (!checksLatin() && scriptOf(word) == Script::Latin)
        return true;
    // A word the dictionaries know needs no look into the user's list.
    const auto it = m_known.constFind(word);
    if (it != m_known.constEnd() && *it)
        return true;
    if (inUserWords(word))
        return true;
    // A cached "unknown" is final only now: the word may have joined the own words after the
    // dictionaries were asked.
    if (it != m_known.constEnd())
        return false;
    const bool known = askDictionaries(word);
    // Holds the dictionaries' answer alone, never that of the own words, so adding or removing an
    // own word needs no clearing of this cache.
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
    // Splitting needs no shared state and is done before the lock.
    std::vector<Word> words = splitWords(text);
    // One lock for the whole text: the highlighter calls this on every keystroke.
    const std::lock_guard lock(m_mutex);
    words.erase(std::remove_if(words.begin(), words.end(),
                               [this](const Word& w) { return isKnownLocked(w.text); }),
                words.end());
    return words;
}

// Works on the dictionaries it is given, so the same code serves the speller's own and a worker's.
// `ru` must be there, `en` may be null.
QStringList Speller::suggestWith(const Dictionary* ru, const Dictionary* en, const QString& word)
{
    QStringList out;
    auto addUnique = [&out](const QStringList& list) {
        for (const QString& s : list) {
            // The limit holds for all the lists together, so what is added first wins the places.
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
        // "Mосква" with a Latin M becomes "Москва" here; being a known word, it goes ahead of the
        // dictionary's own guesses.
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
    if (!isActive() || word.isEmpty())
        return {};
    if (auto cached = cachedSuggestions(word))
        return *cached;
    QStringList list;
    {
        // m_mutex is held for the slow part because a Dictionary serves one thread at a time. The
        // cache has its own lock, so suggestions already made can be read meanwhile. Two threads
        // may both make the same list; the later one then replaces an equal one.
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
    lookAndSuggestAll({}, words, threads, cancel, helpers, made);
}

void Speller::lookNearAll(const QStringList& words, int threads, const std::atomic<bool>* cancel,
                          Helpers helpers)
{
    lookAndSuggestAll(words, {}, threads, cancel, helpers);
}

void Speller::lookAndSuggestAll(const QStringList& looks, const QStringList& words, int threads,
                                const std::atomic<bool>* cancel, Helpers helpers,
                                const std::function<void()>& made)
{
    if (!isActive())
        return;
    QStringList todo = toDo(
        looks, [this](const QString& word) { return needsLook(word) && !m_near.contains(word); });
    // Marks the border in the joint queue: indexes below it are looks, the rest suggestions. A
    // word can stand in both parts, as each is freed of duplicates separately.
    const qsizetype lookCount = todo.size();
    todo += toDo(words, [this](const QString& word) {
        return !word.isEmpty() && !m_suggestions.contains(word);
    });
    // A look takes a few milliseconds, a suggestion tens.
    const qsizetype suggestCount = todo.size() - lookCount;
    // The average cost of a word: 10 looks and 30 suggestions give (30 + 1200) / 40 = 30.75 ms. An
    // empty queue would divide by zero.
    const double wordMs =
        todo.isEmpty() ? 0 : double(3 * lookCount + 40 * suggestCount) / double(todo.size());
    runOnWords(todo, wordMs, threads, cancel, helpers, made,
               [&](const Dictionary* ru, const Dictionary* en, qsizetype i) {
                   const QString& word = todo[i];
                   if (i < lookCount) {
                       const NearWords near = nearWith(ru, en, word);
                       // Locked only after the slow work, so that workers wait for each other no
                       // longer than an insertion takes.
                       const std::lock_guard lock(m_suggestionsMutex);
                       m_near.insert(word, near);
                   } else {
                       QStringList list = suggestWith(ru, en, word);
                       const std::lock_guard lock(m_suggestionsMutex);
                       m_suggestions.insert(word, std::move(list));
                   }
               });
}

QStringList Speller::toDo(const QStringList& words,
                          const std::function<bool(const QString&)>& wanted) const
{
    QStringList todo;
    // `wanted` runs under this lock. It may read the result caches directly but must not take this
    // mutex again, nor m_mutex.
    const std::lock_guard lock(m_suggestionsMutex);
    QSet<QString> seen;
    for (const QString& word : words) {
        if (!seen.contains(word) && wanted(word)) {
            seen.insert(word);
            todo.append(word);
        }
    }
    return todo;
}

void Speller::runOnWords(const QStringList& todo, double wordMs, int threads,
                         const std::atomic<bool>* cancel, Helpers helpers,
                         const std::function<void()>& made, const WordJob& job)
{
    if (todo.isEmpty())
        return;
    // A worker first loads dictionaries of its own (a tenth of a second, and
    // one at a time: see Dictionary), then takes `wordMs` a word; about
    // sqrt(words * wordMs / load) workers balance the two. This thread is one
    // of them, with the speller's own dictionaries unless they are to stay free.
    constexpr double LoadMs = 100;
    // 100 words of 40 ms each give sqrt(4000 / 100), about 6.3, so 6 workers.
    const auto wanted = qsizetype(std::lround(std::sqrt(double(todo.size()) * wordMs / LoadMs)));
    const bool withCaller = helpers == Helpers::WithCaller;
    // The inner maximum keeps the upper bound from falling below 1, which clamp does not allow.
    const int workers = int(std::clamp<qsizetype>(wanted, 1, std::max(threads, 1)));
    // Mixed words count too, since their suggestions also try the English dictionary. With
    // Cyrillic words alone the workers are spared loading it.
    const bool latin = std::any_of(todo.cbegin(), todo.cend(), [](const QString& w) {
        return scriptOf(w) != Script::Cyrillic;
    });
    const DictionaryFiles ruFiles = m_ru->files();
    const std::optional<DictionaryFiles> enFiles =
        checksLatin() && latin ? std::optional<DictionaryFiles>(m_en->files()) : std::nullopt;
    std::atomic<qsizetype> next{0};
    // `shared`: the speller's own dictionaries, used under its lock.
    auto work = [&](const Dictionary* ru, const Dictionary* en, bool shared) {
        // The atomic step gives each index to one worker only. Faster workers simply take more
        // words, and each stops at its first index past the end.
        for (qsizetype i = next++; i < todo.size(); i = next++) {
            if (cancel && cancel->load())
                return;
            if (shared) {
                // Locked word by word and not for the whole run, so that a check from another
                // thread gets its turn in between.
                const std::lock_guard lock(m_mutex);
                job(ru, en, i);
            } else {
                job(ru, en, i);
            }
            // Called on the worker's own thread, after m_mutex is released, once for each word
            // done.
            if (made)
                made();
        }
    };
    // A worker whose thread was refused runs here after the others: by then
    // there is seldom a word left to load dictionaries for.
    runTasks(workers, [&](int t) {
        if (t == 0 && withCaller) {
            work(m_ru.get(), checksLatin() ? m_en.get() : nullptr, true);
            return;
        }
        // Asked before loading, which would be wasted when the run is cancelled or the queue is
        // used up.
        if ((cancel && cancel->load()) || next.load() >= todo.size())
            return;
        const auto ru = Dictionary::open(ruFiles);
        const auto en = enFiles ? Dictionary::open(*enFiles) : nullptr;
        // A worker whose Russian dictionary did not open has taken no index yet, so no word is
        // lost with it.
        if (ru)
            work(ru.get(), en.get(), false);
    });
}

// Words in lower case or in mixed script are never taken for names, so they need no search for
// near words.
bool Speller::needsLook(const QString& word)
{
    return startsWithCapital(word) && scriptOf(word) != Script::Mixed;
}

NearWords Speller::nearWith(const Dictionary* ru, const Dictionary* en, const QString& word)
{
    NearWords near;
    const Dictionary* dictionary = scriptOf(word) == Script::Cyrillic ? ru : en;
    // With no dictionary for the script both flags stay false, and kindFromNearWords then answers
    // Name.
    if (!dictionary)
        return near;
    // "РОссии": only the case is wrong.
    const QString plainCase = word.left(1) + word.mid(1).toLower();
    if (plainCase != word && dictionary->spell(plainCase)) {
        // The flag is set for its effect: it makes the word a misspelling wherever it stands.
        near.properName = true;
        return near;
    }
    forEachTypoFix(word, [&](const QString& fix) {
        // The ending is compared first because it is far cheaper than a dictionary lookup, and
        // there can be hundreds of fixes.
        if (!keepsSurnameEnding(word, fix) || !dictionary->spell(fix))
            return false;
        // "Росии" gives "России", which is unknown as "россии": a proper name. "Карова" gives
        // "Корова", known as "корова" too: a common word.
        if (!dictionary->spell(withLowerFirst(fix)) ||
            (hasAdjectiveEnding(word) && hasAdjectiveEnding(fix)))
            near.properName = true;
        else
            near.commonWord = true;
        // A common word does not end the search, since a proper name found later outweighs it.
        return near.properName;
    });
    return near;
}

std::optional<UnknownKind> Speller::cachedKindOf(const QString& word, bool atSentenceStart) const
{
    if (!needsLook(word))
        return UnknownKind::Misspelling;
    const std::lock_guard lock(m_suggestionsMutex);
    const auto it = m_near.constFind(word);
    // An empty result means that nobody has looked yet, which is different from a look that found
    // nothing near.
    if (it == m_near.constEnd())
        return std::nullopt;
    // The near words are cached, not the kind, because the kind depends on the place: with only a
    // common word near, "Карова" is a misspelling at a sentence's start and a name elsewhere.
    return kindFromNearWords(*it, atSentenceStart);
}

UnknownKind Speller::kindOf(const QString& word, bool atSentenceStart)
{
    if (auto kind = cachedKindOf(word, atSentenceStart))
        return *kind;
    // Answered without caching, as no dictionary was asked.
    if (!isActive())
        return UnknownKind::Misspelling;
    NearWords near;
    {
        const std::lock_guard lock(m_mutex);
        near = nearWith(m_ru.get(), checksLatin() ? m_en.get() : nullptr, word);
    }
    // Taken after m_mutex is released, so that readers of the cache never wait for the search.
    const std::lock_guard lock(m_suggestionsMutex);
    m_near.insert(word, near);
    return kindFromNearWords(near, atSentenceStart);
}

quint64 Speller::dictionaryLookups() const
{
    const std::lock_guard lock(m_mutex);
    return m_lookups;
}

quint64 Speller::ownWordsGeneration() const
{
    // Read under the lock its writers hold, so a new number is seen only once the word set has
    // changed.
    const std::lock_guard lock(m_mutex);
    return m_ownWordsGeneration;
}

} // namespace qb::spell
