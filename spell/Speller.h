#pragma once

#include "base/Failure.h"
#include "spell/Dictionary.h"
#include "spell/Names.h"
#include "spell/Words.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qb::spell {

// How many suggestions a word gets at most.
constexpr int MaxSuggestions = 5;

// Russian and English spelling with the user's own words. A word is known when
// either dictionary knows it (Hunspell itself takes "Москва" at the start of a
// sentence, "кто-то" whole and "северо-западный" by its parts), or the user's
// dictionary holds it, also with a capital first letter, or it was skipped in
// this session. Each distinct word is asked of the dictionaries once; the
// answers and the suggestions are kept. Safe to call from several threads.
class Speller
{
public:
    // Loads ru_RU and en_US from the first of `folders` that holds each.
    explicit Speller(const QStringList& folders = standardDictionaryFolders());
    ~Speller();

    // False without the Russian dictionary, or once it turned out damaged:
    // nothing is checked at all.
    bool isActive() const;
    // Without the English one, Latin words are not checked.
    bool checksLatin() const;
    // Empty when both dictionaries loaded and work; otherwise the one note
    // saying what is off: which packages to install, or which file is damaged.
    QString note() const;
    // The note of a dictionary found damaged since the last call, once: what a
    // window tells the user in a message of its own.
    QString takeDamageNote();

    // The user's word list, one word a line in UTF-8. A missing file is an
    // empty list. Later additions are saved to the same file.
    std::optional<Failure> loadUserDictionary(const QString& path);
    QString userDictionaryPath() const;
    // Adds the word to the user's file (merged with what is on disk now, so
    // another editor's additions stay) through the guarded save. Every other
    // line stays as it was, byte for byte, a line that is not UTF-8 too. On a
    // failure the word stays unknown.
    std::optional<Failure> addToUserDictionary(const QString& word);
    // Takes the word out of the user's file the same way; the rest stays.
    std::optional<Failure> removeFromUserDictionary(const QString& word);
    // The user's words as loaded, sorted.
    QStringList userWords() const;
    // Words known for this session only (a word list given on the command line).
    void addSessionWords(const QStringList& words);
    // The same from a word list file like the user's; a missing file is a failure.
    std::optional<Failure> addSessionWordList(const QString& path);
    // "Пропустить": the word counts as known until the program ends.
    void ignore(const QString& word);

    bool isKnown(const QString& word);
    // The words of `text` no dictionary knows, in order.
    std::vector<Word> misspelledWords(QStringView text);
    // Up to MaxSuggestions corrections, the best first; asked once per word.
    QStringList suggestions(const QString& word);
    // The kept suggestions, when the word was asked before.
    std::optional<QStringList> cachedSuggestions(const QString& word) const;

    // What an unknown word most likely is; `atSentenceStart`: some place of it
    // opens a sentence, so its capital may be the sentence's. A word in lower
    // case is a misspelling; for a capitalised one the spellings one typo away
    // are looked at, once per word (a few milliseconds).
    UnknownKind kindOf(const QString& word, bool atSentenceStart);
    // The same without looking: none when the look is still to be made.
    std::optional<UnknownKind> cachedKindOf(const QString& word, bool atSentenceStart) const;

    // How suggestAll() shares the work.
    enum class Helpers
    {
        // The calling thread works with the speller's own dictionaries: the
        // fastest when nothing else asks the speller meanwhile.
        WithCaller,
        // Every word is worked on with dictionaries of the workers' own, so
        // isKnown() and the rest never wait behind a suggestion (a fill
        // running while the user types).
        Apart
    };
    // Suggestions for all `words` at once, on up to `threads` threads with a
    // dictionary each; each result is kept, as suggestions() would keep it,
    // as soon as it is made, and `made` is called on the thread that made it.
    // Once `cancel` turns true no new word is started. A thread the system
    // refuses leaves its share to the calling thread.
    void suggestAll(const QStringList& words, int threads,
                    const std::atomic<bool>* cancel = nullptr,
                    Helpers helpers = Helpers::WithCaller, const std::function<void()>& made = {});
    // The looks of kindOf() for all `words` at once, shared out as suggestAll() does.
    void lookNearAll(const QStringList& words, int threads,
                     const std::atomic<bool>* cancel = nullptr,
                     Helpers helpers = Helpers::WithCaller);
    // Both at once, the looks first, on the same threads with the same
    // dictionaries: what a fill of the check window does; `made` as above,
    // after each look too.
    void lookAndSuggestAll(const QStringList& looks, const QStringList& words, int threads,
                           const std::atomic<bool>* cancel = nullptr,
                           Helpers helpers = Helpers::WithCaller,
                           const std::function<void()>& made = {});

    // How many times a dictionary was asked whether a word is right.
    quint64 dictionaryLookups() const;
    // Goes up whenever a word may have become known otherwise than by the
    // dictionaries (the user's words, session words, skipped words): answers
    // kept from before may be out of date.
    quint64 ownWordsGeneration() const;

private:
    std::optional<Failure> changeUserDictionary(const QString& word, bool add);
    bool inUserWords(const QString& word) const;
    bool isKnownLocked(const QString& word);
    bool askDictionaries(const QString& word);
    static QStringList suggestWith(const Dictionary* ru, const Dictionary* en, const QString& word);
    static NearWords nearWith(const Dictionary* ru, const Dictionary* en, const QString& word);
    // Whether a word still needs a look at its near spellings.
    static bool needsLook(const QString& word);
    // Each of `words` once that `wanted` (called under m_suggestionsMutex) keeps.
    QStringList toDo(const QStringList& words,
                     const std::function<bool(const QString&)>& wanted) const;
    // Works on the i-th word.
    using WordJob = std::function<void(const Dictionary* ru, const Dictionary* en, qsizetype i)>;
    // `job` for each of `todo`, which takes about `wordMs` a word, on up to
    // `threads` threads (see suggestAll).
    void runOnWords(const QStringList& todo, double wordMs, int threads,
                    const std::atomic<bool>* cancel, Helpers helpers,
                    const std::function<void()>& made, const WordJob& job);

    std::unique_ptr<Dictionary> m_ru;
    std::unique_ptr<Dictionary> m_en;
    // Standard mutexes, whose order the thread sanitizer follows (Qt's own
    // are locked inside a library it does not see).
    mutable std::mutex m_mutex;
    QHash<QString, bool> m_known;
    // Apart from m_mutex, which a suggestion holds for tens of milliseconds:
    // the helpers of suggestAll() keep their results without waiting for it.
    mutable std::mutex m_suggestionsMutex;
    QHash<QString, QStringList> m_suggestions;
    QHash<QString, NearWords> m_near; // under m_suggestionsMutex too
    std::optional<DictionaryFiles> m_ruFiles;
    std::optional<DictionaryFiles> m_enFiles;
    std::atomic<bool> m_damageTold{false};
    QSet<QString> m_userWords;
    QSet<QString> m_sessionWords;
    QString m_userPath;
    quint64 m_lookups = 0;
    quint64 m_ownWordsGeneration = 0;
};

// The user's dictionary file in the settings folder.
QString userDictionaryFile(const QString& settingsFolder);

} // namespace qb::spell
