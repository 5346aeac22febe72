#include "BaseFile.h"

#include "AppInfo.h"
#include "Memory.h"
#include "Parallel.h"
#include "SafeFile.h"

#include <algorithm>
#include <vector>

namespace qb {

namespace {
// "0.07": the major version and the minor one with two digits.
QString versionNumber()
{
    return QString::number(VersionMajor) + u'.' +
           QStringLiteral("%1").arg(VersionMinor, 2, 10, QChar(u'0'));
}

// The most bytes the line of held question n takes.
qsizetype lineEstimate(const QuestionStore& store, int n)
{
    qsizetype bytes = 11 + store.QuestText[n].size() * Parts::QuestText;
    for (const QString& answer : store.QuestVersions[n])
        bytes += answer.size() * Parts::Answer;
    return bytes;
}

// The lines of the held questions from `first` to `last`, written from `dst`
// on, in room for their estimates.
struct Lines
{
    char* end = nullptr;
    int refused = 0; // the first question whose line the loader could not read back
};

Lines encodeQuestions(const QuestionStore& store, TextCodec& codec, int first, int last, char* dst)
{
    for (int n = first; n <= last; ++n) {
        if (!store.isReady(n))
            continue;
        char* const start = dst;
        dst = std::copy_n("    \x01", 5, dst);
        dst = codec.encodeInto(dst, store.QuestText[n], Parts::QuestText);
        for (int a = 0; a < 4; ++a) {
            *dst++ = char(2 + a);
            dst = codec.encodeInto(dst, store.QuestVersions[n][a], Parts::Answer);
        }
        if (dst - start > MaxTextLength)
            return {dst, n};
        dst = std::copy_n("\r\n", 2, dst);
    }
    return {dst, 0};
}

// Appends the lines of every held question, `estimate` bytes at most, into
// room mapped at once; returns the first refused as encodeQuestions does. A
// large base is written in slices of about as many bytes side by side, each
// drawing from a generator of its own that the codec's seeds, then closed up.
int encodeAllQuestions(const QuestionStore& store, TextCodec& codec, FailureSink& sink,
                       qsizetype estimate, QByteArray& out)
{
    constexpr qint64 SliceBytes = 1 << 20;
    constexpr int MaxSlices = 8;
    const qsizetype base = out.size();
    out.resize(base + estimate);
    prefaultPages(out.data() + base, size_t(estimate));
    const int slices = workerCount(MaxSlices, estimate, SliceBytes);
    // Slice s holds the questions up to lastOf[s], written from begin[s].
    std::vector<int> lastOf(size_t(slices), MaxQuest);
    std::vector<qsizetype> begin(size_t(slices), base);
    qsizetype sum = 0;
    for (int n = 1, s = 0; n <= MaxQuest && s < slices - 1; ++n) {
        if (!store.isReady(n))
            continue;
        sum += lineEstimate(store, n);
        if (sum >= estimate * (s + 1) / slices) {
            lastOf[size_t(s)] = n;
            begin[size_t(++s)] = base + sum;
        }
    }
    std::vector<Random> draws;
    for (int s = 1; s < slices; ++s)
        draws.emplace_back(codec.random().below(0xFFFFFFFFu));
    std::vector<Lines> lines(static_cast<size_t>(slices));
    runTasks(slices, [&](int s) {
        const int first = s == 0 ? 1 : lastOf[size_t(s) - 1] + 1;
        char* const dst = out.data() + begin[size_t(s)];
        if (s == 0) {
            lines[0] = encodeQuestions(store, codec, first, lastOf[0], dst);
            return;
        }
        // A copy on this thread's stack: the generators side by side in one
        // cache line, each written after every field, made the slices wait
        // for one another.
        Random random = draws[size_t(s) - 1];
        TextCodec own(sink, random);
        lines[size_t(s)] = encodeQuestions(store, own, first, lastOf[size_t(s)], dst);
    });
    char* end = out.data() + base;
    for (int s = 0; s < slices; ++s) {
        if (lines[size_t(s)].refused != 0)
            return lines[size_t(s)].refused;
        const char* const from = out.constData() + begin[size_t(s)];
        end = std::copy(from, static_cast<const char*>(lines[size_t(s)].end), end);
    }
    out.resize(end - out.constData());
    return 0;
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

std::optional<Failure> BaseFile::buildFile(QByteArray& out)
{
    static const QByteArray CrLf("\r\n");
    out.clear();
    qsizetype questions = 0;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (m_store.isReady(n))
            questions += lineEstimate(m_store, n);
    }
    out.reserve(256 + questions);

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
        if (const int n = encodeAllQuestions(m_store, m_codec, m_sink, questions, out)) {
            return Failure{FailNo::Overflow,
                           QStringLiteral("Вопрос №") + QString::number(n) +
                               QStringLiteral(" слишком длинный: его строка в файле длиннее ") +
                               QString::number(MaxTextLength) +
                               QStringLiteral(" знаков. Сократите текст вопроса или ответов")};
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
