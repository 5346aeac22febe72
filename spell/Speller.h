#pragma once

#include "base/Failure.h"
#include "spell/Dictionary.h"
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

    // False without the Russian dictionary: nothing is checked at all.
    bool isActive() const { return m_ru != nullptr; }
    // Without the English one, Latin words are not checked.
    bool checksLatin() const { return m_en != nullptr; }
    // Empty when both dictionaries loaded; otherwise the one note saying what
    // is off and which packages to install.
    QString note() const;

    // The user's word list, one word a line in UTF-8. A missing file is an
    // empty list. Later additions are saved to the same file.
    std::optional<Failure> loadUserDictionary(const QString& path);
    QString userDictionaryPath() const;
    // Adds the word to the user's file (merged with what is on disk now, so
    // another editor's additions stay) through the guarded save. On a failure
    // the word stays unknown.
    std::optional<Failure> addToUserDictionary(const QString& word);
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

    // How many times a dictionary was asked whether a word is right.
    quint64 dictionaryLookups() const;
    // Goes up whenever a word may have become known otherwise than by the
    // dictionaries (the user's words, session words, skipped words): answers
    // kept from before may be out of date.
    quint64 ownWordsGeneration() const;

private:
    bool inUserWords(const QString& word) const;
    bool isKnownLocked(const QString& word);
    bool askDictionaries(const QString& word);
    static QStringList suggestWith(const Dictionary* ru, const Dictionary* en, const QString& word);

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
    QSet<QString> m_userWords;
    QSet<QString> m_sessionWords;
    QString m_userPath;
    quint64 m_lookups = 0;
    quint64 m_ownWordsGeneration = 0;
};

// The user's dictionary file in the settings folder.
QString userDictionaryFile(const QString& settingsFolder);

} // namespace qb::spell
