// The loader: a base file read into the store in the phases the format asks
// for (read, find the lines, information, decode), and what a failure leaves.

#include "BaseFile.h"

#include "LoadLines.h"
#include "LoadShares.h"
#include "LoadThreads.h"
#include "Memory.h"
#include "SafeFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace qb {

using load::FieldsPerQuest;
using load::partsOfField;
using load::Reader;
using load::Section;
using load::Stop;

namespace {

const char* const InfoKeys[] = {"AUTHOR", "COMPOSITOR", "DESCRIPTION", "YEAR", "SITE", "VERSION"};

// Where one field's still encoded bytes stand in the file. A field written in
// one run (the usual case) is a span of the file; one gathered from several runs
// gets bytes of its own.
struct FieldBytes
{
    // A base file is under 2 GB (MaxBaseFileSize): 32-bit places halve the
    // table a full base needs.
    qint32 start = 0;
    qint32 len = 0;
    qint32 own = -1; // index into the owned buffers
};
static_assert(MaxBaseFileSize < (qint64(1) << 31), "field places are 32-bit");

class QuestionBytes
{
public:
    // A record takes at least nine bytes; reserving once keeps the allocator
    // from tidying its free lists at every growth.
    void start(const char* file, qint64 size)
    {
        m_file = file;
        m_fields.reserve(size_t(std::min<qint64>(MaxQuest, size / 9 + 1)));
        prefaultPages(m_fields.data(), m_fields.capacity() * sizeof(m_fields[0]));
    }
    void addQuestion() { m_fields.emplace_back(); }
    int questions() const { return int(m_fields.size()); }

    void append(int n, int field, const char* run, qsizetype len)
    {
        FieldBytes& f = m_fields[n - 1][field];
        const qint32 start = qint32(run - m_file);
        if (f.own < 0 && f.len == 0) {
            f.start = start;
            f.len = qint32(len);
        } else if (f.own < 0 && f.start + f.len == start) {
            f.len += qint32(len);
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
    const char* m_file = nullptr;
    std::vector<std::array<FieldBytes, FieldsPerQuest>> m_fields;
    std::vector<QByteArray> m_owned;
};

// The file's lines sorted into the sections: the bytes of its questions still
// encoded, and where its information lines stand, decoded once all lines are
// found.
struct Lines
{
    QuestionBytes quest;
    Section section = Section::None;
    // The records of the lines read whole, for a load that fails in a line.
    int completeRecords = 0;
    std::vector<std::pair<qint32, qint32>> information;
    // The end of the bytes in that the lines may look at.
    const char* readable = nullptr;
};

// One run of the loader over one file.
class Load
{
public:
    Load(QuestionStore& store, BaseFields& fields, TextCodec& codec, FailureSink& sink,
         BaseHooks* hooks)
        : m_store(store), m_fields(fields), m_codec(codec), m_sink(sink), m_hooks(hooks)
    {
    }

    LoadResult run();

private:
    std::optional<Failure> open();
    std::optional<LoadResult> loadInShares();
    void startRead();
    std::optional<Failure> endRead();
    std::optional<Failure> findLines(Lines& lines);
    std::optional<Failure> sortLine(Lines& lines, const char* b, const char* e);
    const char* available(const char* data, qint64 want);
    std::optional<Failure> questionsLine(Lines& lines, const char* b, const char* e);
    void information(const Lines& lines);
    void information(const char* b, const char* e);
    Stop decodeRecords(int from, int to) const;
    Stop decodeAll(int records);
    LoadResult decode(int records, Stop stop);
    void decodeFailure(Stop stop, int records);
    LoadResult readFailure(const Failure& failure);
    LoadResult fail(const Failure& failure);
    QByteArrayView bytes(int n, int field) const;
    void keepEncoded(int n, int fromField);

    QuestionStore& m_store;
    BaseFields& m_fields;
    TextCodec& m_codec;
    FailureSink& m_sink;
    BaseHooks* m_hooks;

    QFile m_file;
    qint64 m_size = 0;
    QByteArray m_content;
    Reader m_reader;
    bool m_readEnded = false;
    bool m_regrown = false;
    Lines m_lines;
    std::optional<Failure> m_informationFailure;
};

LoadResult Load::run()
{
    m_fields.EditBase = false;
    // The questions held now are overwritten in place further down and only the
    // numbers above the new count are freed: freeing every text up front costs
    // more than reading the file. Every failure path frees all first.
    m_store.clearInformation();
    if (m_hooks)
        m_hooks->DelInfo();
    try {
        if (std::optional<Failure> failure = open())
            return fail(*failure);
        if (std::optional<LoadResult> shared = loadInShares())
            return *shared;
        startRead();
        const char* const data = m_content.constData();
        m_lines.quest.start(data, m_content.size());
        std::optional<Failure> lines = findLines(m_lines);
        information(m_lines);
        // What follows a line that failed is never looked at: a huge file
        // without line ends fails at once, not after all of it is read.
        if (lines)
            m_reader.cancel();
        if (std::optional<Failure> failure = endRead())
            return fail(*failure);
        if (m_regrown) {
            // The file grew while it was read: its lines once more, all of them.
            m_store.clearInformation();
            m_informationFailure.reset();
            m_lines = Lines();
            m_lines.quest.start(m_content.constData(), m_content.size());
            lines = findLines(m_lines);
            information(m_lines);
        }
        if (lines)
            return readFailure(*lines);
        const int records = m_lines.quest.questions();
        return decode(records, records > 0 ? decodeAll(records) : Stop{});
    } catch (const std::bad_alloc&) {
        // Give the memory back before the message needs some.
        m_reader.join();
        m_content = QByteArray();
        m_lines = Lines();
        return fail(Failure::outOfMemory());
    }
}

// Nothing of the file is kept.
LoadResult Load::fail(const Failure& failure)
{
    m_store.freeAll();
    m_sink.report(failure);
    LoadResult result;
    result.failure = failure;
    return result;
}

std::optional<Failure> Load::open()
{
    const QString& path = m_fields.BaseName;
    // A FIFO or a device never ends and a file past the largest base is no base:
    // both are refused before a byte is read, and the open never blocks.
    if (std::optional<Failure> refused = openRegularFile(m_file, path, MaxBaseFileSize))
        return refused;
    // The size at the open: what the file has lost or gained since is found
    // by the read.
    m_size = m_file.size();
    if (m_hooks)
        m_hooks->BaseOpened();
    return std::nullopt;
}

// A large base whose shares hold what a whole base does is loaded so, side by
// side; anything else is loaded as one from its start.
std::optional<LoadResult> Load::loadInShares()
{
    if (!load::loadsInShares(m_size))
        return std::nullopt;
    load::SharedLoad shared = load::loadInShares(m_file, m_size, m_store, m_codec);
    if (!shared.whole)
        return std::nullopt;
    for (const QByteArray& line : shared.information)
        information(line.constData(), line.constData() + line.size());
    return decode(shared.records, Stop{});
}

void Load::startRead()
{
    // Read, never mapped: a map of a file that another program cuts short kills
    // the process at the first page past the new end. What was read counts,
    // not what the size said.
    // (Mapping this buffer's pages in one call saves a fresh process a little
    // and costs the dialogs that load one file after another more.)
    m_content = QByteArray(qsizetype(m_size), Qt::Uninitialized);
    adviseHugePages(m_content.data(), size_t(m_size));
    m_reader.start(m_file, m_content.data(), m_size);
}

// What the read came to: the bytes in, and those the file grew by since.
std::optional<Failure> Load::endRead()
{
    const bool read = m_reader.finish();
    m_readEnded = true;
    if (!read || m_file.error() != QFileDevice::NoError)
        return Failure::fromFile(m_file, m_fields.BaseName, false, m_reader.errorNumber());
    m_content.truncate(qsizetype(m_reader.got()));
    const QByteArray& grown = m_reader.grown();
    if (m_reader.tooLarge() || m_content.size() + grown.size() > MaxBaseFileSize)
        return Failure::overflow();
    if (grown.isEmpty())
        return std::nullopt;
    m_content += grown;
    m_regrown = true;
    return std::nullopt;
}

// The end of the bytes in from `data` on, at least `want` of them unless the
// file ends first.
const char* Load::available(const char* data, qint64 want)
{
    return data + (m_readEnded ? m_content.size() : m_reader.waitFor(want));
}

// Sorts the lines into the sections; question bytes are gathered still
// encoded.
std::optional<Failure> Load::findLines(Lines& lines)
{
    const char* const data = m_content.constData();
    for (const char* p = data;;) {
        // A line never needs more than the longest allowed and its line end: a
        // huge file without line ends fails at once instead of being read to
        // its end.
        const char* const end = available(data, (p - data) + qint64(MaxTextLength) + 2);
        if (p >= end)
            break;
        lines.readable = end;
        const load::Line line = load::lineAt(p, end);
        const char* const begin = p;
        p = line.next;
        if (line.end - begin > MaxTextLength)
            return Failure::overflow();
        if (std::optional<Failure> failure = sortLine(lines, begin, line.end))
            return failure;
    }
    return std::nullopt;
}

// One line: a section's header or end, or a line of the section it is in.
std::optional<Failure> Load::sortLine(Lines& lines, const char* b, const char* e)
{
    if (load::sectionLine(b, e, lines.section))
        return std::nullopt;
    if (lines.section == Section::Questions)
        return questionsLine(lines, b, e);
    if (lines.section == Section::Information) {
        const char* const data = m_content.constData();
        lines.information.emplace_back(qint32(b - data), qint32(e - data));
    }
    return std::nullopt;
}

std::optional<Failure> Load::questionsLine(Lines& lines, const char* b, const char* e)
{
    QuestionBytes& quest = lines.quest;
    const bool read = load::walkQuestionsLine(
        b, e, lines.readable,
        [&](int field) {
            if (field > 0)
                return true;
            if (quest.questions() >= MaxQuest)
                return false;
            quest.addQuestion();
            return true;
        },
        [&](int field, const char* run, qsizetype len) {
            // An answer marker before the first question selects a field of
            // no question: only a byte that would go there is out of range.
            if (quest.questions() == 0)
                return false;
            quest.append(quest.questions(), field, run, len);
            return true;
        });
    if (!read)
        return Failure::indexOutOfRange();
    // Element 0 of a failed load counts the records of the lines read whole.
    lines.completeRecords = quest.questions();
    return std::nullopt;
}

// The information lines found, in file order.
void Load::information(const Lines& lines)
{
    const char* const data = m_content.constData();
    for (const auto& [b, e] : lines.information)
        information(data + b, data + e);
}

// KEY=value, the key upper-cased, the value untrimmed.
void Load::information(const char* b, const char* e)
{
    const char* eq = static_cast<const char*>(std::memchr(b, '=', size_t(e - b)));
    if (!eq)
        return;
    for (int k = 0; k < 6; ++k) {
        if (!load::equalsUpper(b, eq - b, InfoKeys[k]))
            continue;
        const int parts = k == 5 ? Parts::Version : Parts::Information;
        m_store.BaseInformation[k + 1] = m_codec.decode(eq + 1, e - eq - 1, parts);
        if (!m_codec.DecodeOk && !m_informationFailure)
            m_informationFailure = Failure::overflow();
        m_fields.ZeroInfo = false;
        return;
    }
}

// After a failure while reading the lines, what was read stays as it stood in
// the file, unflagged.
LoadResult Load::readFailure(const Failure& failure)
{
    m_store.freeAll();
    const int records = m_lines.quest.questions();
    for (int n = 1; n <= records; ++n)
        keepEncoded(n, 0);
    m_store.setCount(m_lines.completeRecords);
    m_sink.report(failure);
    LoadResult result;
    result.failure = failure;
    return result;
}

// Record n's still encoded bytes of one field.
QByteArrayView Load::bytes(int n, int field) const
{
    return m_lines.quest.bytes(n, field);
}

// Fields from `fromField` on of record n hold their file bytes, one character each.
void Load::keepEncoded(int n, int fromField)
{
    for (int f = fromField; f < FieldsPerQuest; ++f) {
        const QByteArrayView field = bytes(n, f);
        m_store.field(n, f) = QString::fromLatin1(field.data(), field.size());
    }
}

// Records `from` to `to` (not included).
Stop Load::decodeRecords(int from, int to) const
{
    for (int n = from; n < to; ++n) {
        for (int f = 0; f < FieldsPerQuest; ++f) {
            const QByteArrayView field = bytes(n, f);
            if (!m_codec.decodeQuietly(m_store.field(n, f), field.data(), field.size(),
                                       partsOfField(f)))
                return Stop{n, f};
        }
    }
    return Stop{};
}

// The records, in slices side by side; the first field
// that fails in file order decides, as in a load that decodes one after
// another.
Stop Load::decodeAll(int records)
{
    const int slices = std::clamp(load::shareCount(m_content.size()), 1, records);
    const int perSlice = (records + slices - 1) / slices;
    std::vector<Stop> stops(static_cast<size_t>(slices));
    runTasks(slices, [&](int s) {
        const int from = 1 + s * perSlice;
        const int to = std::min(records, (s + 1) * perSlice) + 1;
        if (from < to)
            stops[size_t(s)] = decodeRecords(from, to);
    });
    const auto failed = std::find_if(stops.begin(), stops.end(), [](Stop s) { return s.n != 0; });
    return failed == stops.end() ? Stop{} : *failed;
}

// The store once `records` are decoded up to `stop`.
LoadResult Load::decode(int records, Stop stop)
{
    m_store.freeAbove(records);
    m_store.setCount(records);
    LoadResult result;
    result.failure = m_informationFailure;
    const int decoded = stop.n == 0 ? records : stop.n - 1;
    for (int n = 1; n <= decoded; ++n)
        m_store.QuestReady[n] = 1;
    result.flagged = decoded;
    if (records > 0)
        m_codec.DecodeOk = stop.n == 0;
    if (stop.n == 0) {
        m_fields.NumSelQuest = 1;
        result.recordsWhole = true;
        result.end = m_informationFailure ? LoadEnd::Partly : LoadEnd::Whole;
        return result;
    }
    decodeFailure(stop, records);
    result.failure = Failure::overflow();
    result.end = decoded > 0 ? LoadEnd::Partly : LoadEnd::Not;
    return result;
}

// The questions before the failed field are flagged, it keeps its partial
// decoding, and all after it (decoded by another thread or not) hold their
// bytes still encoded.
void Load::decodeFailure(Stop stop, int records)
{
    m_sink.report(Failure::overflow());
    for (int m = stop.n; m <= records; ++m) {
        m_store.QuestReady[m] = 0;
        keepEncoded(m, m == stop.n ? stop.field + 1 : 0);
    }
}

} // namespace

LoadResult BaseFile::LoadBase()
{
    return Load(m_store, m_fields, m_codec, m_sink, m_hooks).run();
}

std::optional<Failure> BaseFile::refusedPath(const QString& path)
{
    QFile file;
    const std::optional<Failure> failure = openRegularFile(file, path, MaxBaseFileSize);
    if (!failure)
        return std::nullopt;
    switch (failure->number) {
    case FailNo::PathFileAccess:
    case FailNo::Overflow:
    case FailNo::BadFileName:
        return failure;
    default:
        return std::nullopt;
    }
}

} // namespace qb
