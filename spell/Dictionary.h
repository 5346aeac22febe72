#pragma once

#include <QString>
#include <QStringList>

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

// One Hunspell object, with the conversion between our text and the
// dictionary's own encoding (its .aff "SET" line). Not thread-safe: a thread
// of its own uses a Dictionary of its own.
class Dictionary
{
public:
    // Empty when the files do not load or their encoding is one we cannot convert.
    static std::unique_ptr<Dictionary> open(const DictionaryFiles& files);
    ~Dictionary();

    bool spell(const QString& word) const;
    // The dictionary's suggestions, its best first.
    QStringList suggest(const QString& word) const;

    const DictionaryFiles& files() const { return m_files; }

private:
    Dictionary() = default;
    // False when the word has a character the dictionary's encoding lacks.
    bool encode(const QString& word, std::string& out) const;
    QString decode(const std::string& bytes) const;

    DictionaryFiles m_files;
    std::unique_ptr<Hunspell> m_hunspell;
    QByteArray m_encoding; // empty: UTF-8
};

} // namespace qb::spell
