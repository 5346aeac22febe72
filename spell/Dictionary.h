#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class Hunspell;

namespace qb::spell {

// The folders searched for Hunspell dictionaries, first to last: each folder
// named in DICPATH (separated as PATH is), "dictionaries" beside the program,
// then the system's standard ones.
QStringList standardDictionaryFolders();

struct DictionaryFiles
{
    QString aff;
    QString dic;
};

// The first folder holding both `name`.aff and `name`.dic as regular, readable
// files of sane size. Anything else under those names (a FIFO, a folder) is
// passed over, so Hunspell never opens what could block or exhaust it.
std::optional<DictionaryFiles> findDictionary(const QStringList& folders, const QString& name);

// True once Hunspell failed on these files in this run (it threw on a damaged
// dictionary): every Dictionary of them then answers nothing more.
bool isDamaged(const DictionaryFiles& files);
// The one line a user is told about a damaged dictionary.
QString damagedNote(const DictionaryFiles& files);

// One Hunspell object, with the conversion between our text and the
// dictionary's own encoding (its .aff "SET" line). Not thread-safe: a thread
// of its own uses a Dictionary of its own. Every call into Hunspell is guarded:
// a damaged dictionary makes it throw, and that is taken as the dictionary
// being off for the rest of the run (see isDamaged), never as a crash.
class Dictionary
{
public:
    // Empty when the files do not load or their encoding is one we cannot convert.
    static std::unique_ptr<Dictionary> open(const DictionaryFiles& files);
    ~Dictionary();

    // A damaged dictionary knows every word: it reports nothing.
    bool spell(const QString& word) const;
    // The dictionary's suggestions, its best first.
    QStringList suggest(const QString& word) const;
    bool damaged() const { return m_damaged.load(std::memory_order_relaxed); }

    const DictionaryFiles& files() const { return m_files; }

private:
    Dictionary() = default;
    // False when the word has a character the dictionary's encoding lacks.
    bool encode(const QString& word, std::string& out) const;
    QString decode(const std::string& bytes) const;

    void markDamaged() const;

    DictionaryFiles m_files;
    std::unique_ptr<Hunspell> m_hunspell;
    mutable std::atomic<bool> m_damaged{false};
    QByteArray m_encoding; // empty: UTF-8
};

} // namespace qb::spell
