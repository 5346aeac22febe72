#include "spell/Dictionary.h"

#include "base/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <mutex>

namespace qb::spell {

namespace {

// Debian's largest dictionaries are a few tens of megabytes.
constexpr qint64 MaxDictionaryFile = 256LL * 1024 * 1024;

// Opened as every outside file is (regular, readable, bounded, without
// blocking): Hunspell itself would hang on a FIFO of that name.
bool usableFile(const QString& path)
{
    QFile file;
    return !openRegularFile(file, path, MaxDictionaryFile);
}

// A .dic opens with its word count; without one Hunspell loads nothing and says
// so only on stderr.
bool startsWithCount(const QString& dicPath)
{
    QFile file;
    if (openRegularFile(file, dicPath, MaxDictionaryFile))
        return false;
    QByteArray head = file.read(64);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    qsizetype digits = 0;
    while (digits < head.size() && head[digits] >= '0' && head[digits] <= '9')
        ++digits;
    return digits > 0 && (digits == head.size() || head[digits] == '\n' || head[digits] == '\r' ||
                          head[digits] == ' ' || head[digits] == '\t');
}

// Hunspell's names for its encodings, as the converter knows them.
QByteArray converterName(const std::string& set)
{
    const QByteArray name = QByteArray::fromStdString(set).trimmed().toUpper();
    if (name.isEmpty() || name == "UTF-8" || name == "UTF8")
        return {};
    if (name.startsWith("ISO8859-"))
        return "ISO-8859-" + name.mid(8);
    if (name == "MICROSOFT-CP1251")
        return "windows-1251";
    return name;
}

// Hunspell 1.7.1 counts its users of a shared character table without a lock
// in every constructor and destructor: two at once can free it under a third.
std::mutex& lifetimeMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct DamagedFiles
{
    std::mutex mutex;
    QSet<QString> dics;
    std::atomic<int> count{0};
};

DamagedFiles& damagedFiles()
{
    static DamagedFiles files;
    return files;
}

void rememberDamaged(const DictionaryFiles& files)
{
    DamagedFiles& all = damagedFiles();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.dics.insert(files.dic);
    all.count = int(all.dics.size());
}

} // namespace

bool isDamaged(const DictionaryFiles& files)
{
    DamagedFiles& all = damagedFiles();
    if (all.count.load() == 0)
        return false;
    const std::lock_guard<std::mutex> lock(all.mutex);
    return all.dics.contains(files.dic);
}

QString damagedNote(const DictionaryFiles& files)
{
    return QStringLiteral("Словарь «%1» повреждён и отключён до конца работы программы.")
        .arg(QDir::toNativeSeparators(files.dic));
}

QStringList standardDictionaryFolders()
{
    QStringList folders;
    const QString dicPath = qEnvironmentVariable("DICPATH");
    for (const QString& folder : dicPath.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders.append(folder);
    // The folder a Windows installation ships them in.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/dictionaries");
    folders << QStringLiteral("/usr/local/share/hunspell") << QStringLiteral("/usr/share/hunspell")
            << QStringLiteral("/usr/share/myspell") << QStringLiteral("/usr/share/myspell/dicts");
    return folders;
}

std::optional<DictionaryFiles> findDictionary(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        DictionaryFiles files{dir.filePath(name + QStringLiteral(".aff")),
                              dir.filePath(name + QStringLiteral(".dic"))};
        if (usableFile(files.aff) && usableFile(files.dic))
            return files;
    }
    return std::nullopt;
}

std::unique_ptr<Dictionary> Dictionary::open(const DictionaryFiles& files)
{
    if (!startsWithCount(files.dic) || isDamaged(files))
        return nullptr;
    std::unique_ptr<Dictionary> dictionary(new Dictionary);
    dictionary->m_files = files;
    try {
        const std::lock_guard<std::mutex> lock(lifetimeMutex());
        dictionary->m_hunspell = std::make_unique<Hunspell>(
            QFile::encodeName(files.aff).constData(), QFile::encodeName(files.dic).constData());
        dictionary->m_encoding = converterName(dictionary->m_hunspell->get_dict_encoding());
    } catch (...) {
        // Freed by the destructor, under the lock.
        rememberDamaged(files);
        return nullptr;
    }
    if (!dictionary->m_encoding.isEmpty() &&
        !QStringEncoder(dictionary->m_encoding.constData()).isValid())
        return nullptr;
    return dictionary;
}

Dictionary::~Dictionary()
{
    const std::lock_guard<std::mutex> lock(lifetimeMutex());
    m_hunspell.reset();
}

bool Dictionary::encode(const QString& word, std::string& out) const
{
    if (m_encoding.isEmpty()) {
        out = word.toStdString();
        return true;
    }
    QStringEncoder encoder(m_encoding.constData());
    const QByteArray bytes = encoder.encode(word);
    // A character outside the encoding comes out as a stand-in; the round trip shows it.
    if (encoder.hasError() || QStringDecoder(m_encoding.constData()).decode(bytes) != word)
        return false;
    out = bytes.toStdString();
    return true;
}

QString Dictionary::decode(const std::string& bytes) const
{
    if (m_encoding.isEmpty())
        return QString::fromStdString(bytes);
    return QStringDecoder(m_encoding.constData())
        .decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

void Dictionary::markDamaged() const
{
    m_damaged = true;
    rememberDamaged(m_files);
}

bool Dictionary::spell(const QString& word) const
{
    if (damaged())
        return true;
    std::string bytes;
    if (!encode(word, bytes))
        return false;
    try {
        return m_hunspell->spell(bytes);
    } catch (...) {
        markDamaged();
        return true;
    }
}

QStringList Dictionary::suggest(const QString& word) const
{
    std::string bytes;
    if (damaged() || !encode(word, bytes))
        return {};
    QStringList out;
    try {
        for (const std::string& suggestion : m_hunspell->suggest(bytes))
            out.append(decode(suggestion));
    } catch (...) {
        markDamaged();
        return {};
    }
    return out;
}

} // namespace qb::spell
