#include "BaseFile.h"

#include "AppInfo.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qb {

namespace {
// "0.07": the major version and the minor one with two digits.
QString versionNumber()
{
    return QString::number(VersionMajor) + u'.' +
           QStringLiteral("%1").arg(VersionMinor, 2, 10, QChar(u'0'));
}
} // namespace

QString editorVersionText()
{
    return versionNumber() + u'.' + QString::number(VersionRevision);
}

QString closingLine()
{
    return QStringLiteral("Эта база вопросов создана в \"") + appTitle() +
           QStringLiteral("\"  Версия ") + versionNumber() + QStringLiteral(" Редакция ") +
           QString::number(VersionRevision);
}

BaseFile::BaseFile(QuestionStore& store, BaseFields& fields, TextCodec& codec, FailureSink& sink,
                   BaseHooks* hooks)
    : m_store(store), m_fields(fields), m_codec(codec), m_sink(sink), m_hooks(hooks)
{
}

namespace {

constexpr char Marker1 = 1;
// Decoding threads of one load, the caller's included.
constexpr int MaxLoadThreads = 4;
constexpr int FieldsPerQuest = 5;

const char* const InfoKeys[] = {"AUTHOR", "COMPOSITOR", "DESCRIPTION", "YEAR", "SITE", "VERSION"};

bool equalsUpper(const char* s, qsizetype len, const char* upper)
{
    const qsizetype n = qsizetype(std::strlen(upper));
    if (len != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

// Where one field's still encoded bytes stand in the file. A field written in
// one run (the usual case) is a span of the file; one gathered from several runs
// gets bytes of its own.
struct FieldBytes
{
    qsizetype start = 0;
    qsizetype len = 0;
    int own = -1; // index into the owned buffers
};

class QuestionBytes
{
public:
    // A record takes at least nine bytes; reserving once keeps the allocator
    // from tidying its free lists at every growth.
    QuestionBytes(const char* file, qint64 size) : m_file(file)
    {
        m_fields.reserve(size_t(std::min<qint64>(MaxQuest, size / 9 + 1)));
    }

    void addQuestion() { m_fields.emplace_back(); }
    int questions() const { return int(m_fields.size()); }

    void append(int n, int field, const char* run, qsizetype len)
    {
        FieldBytes& f = m_fields[n - 1][field];
        const qsizetype start = run - m_file;
        if (f.own < 0 && f.len == 0) {
            f.start = start;
            f.len = len;
        } else if (f.own < 0 && f.start + f.len == start) {
            f.len += len;
        } else {
            if (f.own < 0) {
                f.own = int(m_owned.size());
                m_owned.emplace_back(m_file + f.start, f.len);
            }
            m_owned[f.own].append(run, len);
        }
    }

    QByteArrayView bytes(int n, int field) const
    {
        const FieldBytes& f = m_fields[n - 1][field];
        if (f.own >= 0)
            return m_owned[f.own];
        return QByteArrayView(m_file + f.start, f.len);
    }

private:
    const char* m_file;
    std::vector<std::array<FieldBytes, FieldsPerQuest>> m_fields;
    std::vector<QByteArray> m_owned;
};

// The bytes a questions line is split at: the markers 1 to 5 and the skipped
// 10, 13 and 27.
constexpr bool isSpecial(unsigned char b)
{
    return (b >= 1 && b <= 5) || b == 10 || b == 13 || b == 27;
}

// First special byte in [p, end), or end. Most of a questions line is encoded
// text, so whole blocks are tested at once.
const char* findSpecial(const char* p, const char* end)
{
#ifdef __SSE2__
    const __m128i one = _mm_set1_epi8(1);
    const __m128i four = _mm_set1_epi8(4);
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i cr = _mm_set1_epi8(13);
    const __m128i esc = _mm_set1_epi8(27);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes 1 to 5: v - 1 is at most 4 without sign.
        const __m128i low = _mm_sub_epi8(v, one);
        const __m128i marker = _mm_cmpeq_epi8(_mm_min_epu8(low, four), low);
        const __m128i skipped = _mm_or_si128(
            _mm_cmpeq_epi8(v, lf), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, esc)));
        const int mask = _mm_movemask_epi8(_mm_or_si128(marker, skipped));
        if (mask)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#else
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 High = 0x8080808080808080ULL;
    auto hasZero = [](quint64 v) { return (v - Ones) & ~v & High; };
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        // Bytes below 6 (zero included: rare, sorted out below), 10, 13 or 27.
        if (((word - Ones * 6) & ~word & High) | hasZero(word ^ (Ones * 10)) |
            hasZero(word ^ (Ones * 13)) | hasZero(word ^ (Ones * 27)))
            break;
        p += 8;
    }
#endif
    while (p < end && !isSpecial(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

int partsOfField(int field)
{
    return field == 0 ? Parts::QuestText : Parts::Answer;
}

QString& storeField(QuestionStore& store, int n, int field)
{
    return field == 0 ? store.QuestText[n] : store.QuestVersions[n][field - 1];
}

} // namespace

void BaseFile::LoadBase()
{
    m_fields.EditBase = false;
    // The questions held now are overwritten in place further down and only the
    // numbers above the new count are freed: freeing every text up front costs
    // more than reading the file. Every failure path frees all first.
    m_store.clearInformation();
    if (m_hooks)
        m_hooks->DelInfo();

    const QString& path = m_fields.BaseName;
    QFile file(path);
    // Only a regular file: opening a FIFO blocks, and a device never ends. A NUL
    // would make the system open the name cut short there.
    if (path.isEmpty() || path.contains(QChar(0)) || !isRegularOrAbsent(path) ||
        !file.open(QIODevice::ReadOnly) || file.isSequential()) {
        const int error = errno;
        m_store.freeAll();
        m_sink.report(Failure::fromFile(file, path, false, error));
        return;
    }
    if (m_hooks)
        m_hooks->BaseOpened();

    // Read, never mapped: a map of a file that another program cuts short kills
    // the process at the first page past the new end. What was read counts,
    // not what the size said.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        const int error = errno;
        m_store.freeAll();
        m_sink.report(Failure::fromFile(file, path, false, error));
        return;
    }
    file.close();
    const char* const data = content.constData();
    const qint64 size = content.size();
    const char* const end = data + size;

    enum class Section
    {
        None,
        Information,
        Questions
    };
    Section section = Section::None;
    QuestionBytes quest(data, size);
    int completeRecords = 0;
    std::optional<Failure> failure;

    for (const char* p = data; p < end && !failure;) {
        // A line never needs more than the longest allowed: a huge file without
        // line ends fails at once instead of being read to its end.
        const qint64 searched = std::min<qint64>(end - p, qint64(MaxTextLength) + 1);
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(searched)));
        const char* lineEnd = cr ? cr : end;
        const char* next = cr ? cr + 1 : end;
        if (cr && next < end && *next == '\n')
            ++next;
        const char* line = p;
        p = next;

        if (lineEnd - line > MaxTextLength) {
            failure = Failure::overflow();
            break;
        }

        const char* b = line;
        const char* e = lineEnd;
        while (b < e && *b == ' ')
            ++b;
        const char* t = e;
        while (t > b && t[-1] == ' ')
            --t;
        const qsizetype trimmed = t - b;
        if (equalsUpper(b, trimmed, "END SECTION")) {
            section = Section::None;
            continue;
        }
        // A header inside an open section is neither obeyed nor data.
        if (equalsUpper(b, trimmed, "SECTION QUESTIONS")) {
            if (section == Section::None)
                section = Section::Questions;
            continue;
        }
        if (equalsUpper(b, trimmed, "SECTION INFORMATIONS")) {
            if (section == Section::None)
                section = Section::Information;
            continue;
        }
        if (section == Section::None)
            continue;

        if (section == Section::Questions) {
            int field = -1;
            const char* run = b;
            auto flush = [&](const char* at) {
                if (field >= 0 && at > run)
                    quest.append(quest.questions(), field, run, at - run);
            };
            for (const char* c = b; c < e; ++c) {
                c = findSpecial(c, e);
                if (c == e)
                    break;
                const unsigned char byte = static_cast<unsigned char>(*c);
                if (byte >= 1 && byte <= 5) {
                    flush(c);
                    run = c + 1;
                    if (byte == Marker1) {
                        if (quest.questions() >= MaxQuest) {
                            failure = Failure::indexOutOfRange();
                            break;
                        }
                        quest.addQuestion();
                        field = 0;
                    } else {
                        if (quest.questions() == 0) {
                            failure = Failure::indexOutOfRange();
                            break;
                        }
                        field = byte - 1;
                    }
                } else if (byte == 10 || byte == 13 || byte == 27) {
                    flush(c);
                    run = c + 1;
                }
            }
            if (!failure) {
                flush(e);
                completeRecords = quest.questions();
            }
            continue;
        }

        // Information line: KEY=value, the key upper-cased, the value untrimmed.
        const char* eq = static_cast<const char*>(std::memchr(b, '=', size_t(e - b)));
        if (!eq)
            continue;
        for (int k = 0; k < 6; ++k) {
            if (!equalsUpper(b, eq - b, InfoKeys[k]))
                continue;
            const int parts = k == 5 ? Parts::Version : Parts::Information;
            m_store.BaseInformation[k + 1] = m_codec.decode(eq + 1, e - eq - 1, parts);
            m_fields.ZeroInfo = false;
            break;
        }
    }

    const int records = quest.questions();
    if (failure) {
        // What was read stays as it stood in the file, unflagged.
        m_store.freeAll();
        for (int n = 1; n <= records; ++n) {
            for (int f = 0; f < FieldsPerQuest; ++f) {
                const QByteArrayView bytes = quest.bytes(n, f);
                storeField(m_store, n, f) = QString::fromLatin1(bytes.data(), bytes.size());
            }
        }
        m_store.setCount(completeRecords);
        m_sink.report(*failure);
        return;
    }
    m_store.freeAbove(records);
    m_store.setCount(records);
    if (records == 0) {
        m_fields.NumSelQuest = 1;
        return;
    }

    // The questions are decoded in slices on a few threads. The first field that
    // fails in file order decides, as in a load that decodes one after another:
    // the questions before it are flagged, it keeps its partial decoding, and all
    // after it (decoded by another thread or not) hold their bytes still encoded.
    struct Stop
    {
        int n = 0; // 0: the slice decoded in full
        int field = 0;
    };
    auto decodeSlice = [&](int from, int to) {
        for (int n = from; n < to; ++n) {
            for (int f = 0; f < FieldsPerQuest; ++f) {
                const QByteArrayView bytes = quest.bytes(n, f);
                if (!m_codec.decodeQuietly(storeField(m_store, n, f), bytes.data(), bytes.size(),
                                           partsOfField(f)))
                    return Stop{n, f};
            }
        }
        return Stop{};
    };
    // A thread pays off from a few thousand questions on.
    constexpr int QuestionsPerThread = 4000;
    const int threads =
        std::clamp(std::min(int(std::thread::hardware_concurrency()), records / QuestionsPerThread),
                   1, MaxLoadThreads);
    const int slice = (records + threads - 1) / threads;
    std::vector<Stop> stops(static_cast<size_t>(threads));
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                stops[size_t(t)] =
                    decodeSlice(1 + t * slice, std::min(records, (t + 1) * slice) + 1);
            } catch (...) {
                errors[size_t(t)] = std::current_exception();
            }
        });
    }
    try {
        stops[0] = decodeSlice(1, std::min(records, slice) + 1);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }

    const auto failed = std::find_if(stops.begin(), stops.end(), [](Stop s) { return s.n != 0; });
    const int decoded = failed == stops.end() ? records : failed->n - 1;
    for (int n = 1; n <= decoded; ++n)
        m_store.QuestReady[n] = 1;
    m_codec.DecodeOk = failed == stops.end();
    if (m_codec.DecodeOk) {
        m_fields.NumSelQuest = 1;
        return;
    }
    m_sink.report(Failure::overflow());
    for (int m = failed->n; m <= records; ++m) {
        m_store.QuestReady[m] = 0;
        for (int g = (m == failed->n ? failed->field + 1 : 0); g < FieldsPerQuest; ++g) {
            const QByteArrayView rest = quest.bytes(m, g);
            storeField(m_store, m, g) = QString::fromLatin1(rest.data(), rest.size());
        }
    }
}

std::optional<Failure> BaseFile::buildFile(QByteArray& out)
{
    static const QByteArray CrLf("\r\n");
    out.clear();
    qsizetype estimate = 256;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!m_store.isReady(n))
            continue;
        estimate += 11 + m_store.QuestText[n].size() * Parts::QuestText;
        for (const QString& answer : m_store.QuestVersions[n])
            estimate += answer.size() * Parts::Answer;
    }
    out.reserve(estimate);

    auto lineTooLong = [&](qsizetype lineStart) { return out.size() - lineStart > MaxTextLength; };

    if (!m_fields.ZeroInfo)
        out += "Section Informations\r\n";
    struct InfoLine
    {
        InfoField field;
        const char* key;
        const char16_t* caption;
    };
    static const InfoLine infoLines[] = {
        {Author, "    Author=", u"Автор"},
        {Description, "    Description=", u"Описание"},
        {Compositor, "    Compositor=", u"Наборщик"},
        {Year, "    Year=", u"Год"},
        {Site, "    Site=", u"Сайт"},
    };
    for (const InfoLine& info : infoLines) {
        const QString& value = m_store.BaseInformation[info.field];
        if (value.isEmpty())
            continue;
        const qsizetype start = out.size();
        out += info.key;
        m_codec.encodeTo(out, value, Parts::Information);
        if (lineTooLong(start)) {
            return Failure{FailNo::Overflow,
                           QStringLiteral("Поле «") + QString::fromUtf16(info.caption) +
                               QStringLiteral("» слишком длинное: строка в файле длиннее ") +
                               QString::number(MaxTextLength) + QStringLiteral(" знаков")};
        }
        out += CrLf;
    }
    out += "    Version=";
    m_codec.encodeTo(out, editorVersionText(), Parts::Version);
    out += CrLf;
    m_store.BaseInformation[Version] = editorVersionText();
    if (!m_fields.ZeroInfo)
        out += "End Section\r\n\r\n";
    if (m_hooks)
        m_hooks->ShowProgress();

    if (m_store.QuestText[0] != QLatin1String("0")) {
        out += "Section Questions\r\n";
        for (int n = 1; n <= MaxQuest; ++n) {
            if (!m_store.isReady(n))
                continue;
            const qsizetype start = out.size();
            out += "    \x01";
            m_codec.encodeTo(out, m_store.QuestText[n], Parts::QuestText);
            for (int a = 0; a < 4; ++a) {
                out += char(2 + a);
                m_codec.encodeTo(out, m_store.QuestVersions[n][a], Parts::Answer);
            }
            if (lineTooLong(start)) {
                return Failure{FailNo::Overflow,
                               QStringLiteral("Вопрос №") + QString::number(n) +
                                   QStringLiteral(" слишком длинный: его строка в файле длиннее ") +
                                   QString::number(MaxTextLength) +
                                   QStringLiteral(" знаков. Сократите текст вопроса или ответов")};
            }
            out += CrLf;
        }
        out += "End Section\r\n\r\n";
    }
    if (m_hooks)
        m_hooks->ShowProgress();

    out += TextCodec::toCp1251(closingLine());
    out += CrLf;
    return std::nullopt;
}

std::optional<Failure> BaseFile::WriteBase()
{
    QByteArray bytes;
    if (std::optional<Failure> failure = buildFile(bytes))
        return failure;

    return saveFileGuarded(m_fields.BaseName, bytes);
}

} // namespace qb
