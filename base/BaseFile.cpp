/*
 * Builds a base file's bytes in memory, then hands them to the guarded save. WriteBase calls
 * buildFile first and goes on to the disk only when that returns no failure. The store is walked
 * in file order: information, ready questions, closing line. The result has to suit the loader,
 * which uses the same line limit, keys and marker bytes.
 */
#include "BaseFile.h"

#include "AppInfo.h"
#include "SafeFile.h"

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

std::optional<Failure> BaseFile::buildFile(QByteArray& out)
{
    static const QByteArray CrLf("\r\n");
    out.clear();
    qsizetype estimate = 256;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!m_store.isReady(n))
            continue;
        // The 11 bytes frame a record: 4 spaces, 5 markers and CR LF. The sum only sizes the
        // reserve; a low guess costs a reallocation, nothing else.
        estimate += 11 + m_store.QuestText[n].size() * Parts::QuestText;
        for (const QString& answer : m_store.QuestVersions[n])
            estimate += answer.size() * Parts::Answer;
    }
    out.reserve(estimate);

    // Measured before CR LF is added, as the loader does: exactly MaxTextLength bytes still pass,
    // with indent, key and markers counted.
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
        // The loader clears the information first, so a missing key reads back like an empty
        // value.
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
    // The store keeps this version even if a question further down fails.
    m_store.BaseInformation[Version] = editorVersionText();
    if (!m_fields.ZeroInfo)
        out += "End Section\r\n\r\n";
    if (m_hooks)
        m_hooks->ShowProgress();

    // Compared as text: "0" leaves the section out, anything else writes its header and end even
    // when no question is ready.
    if (m_store.QuestText[0] != QLatin1String("0")) {
        out += "Section Questions\r\n";
        for (int n = 1; n <= MaxQuest; ++n) {
            // Gaps close up: with 1 and 3 ready, question 3 loads as number 2, because the loader
            // counts the \x01 markers.
            if (!m_store.isReady(n))
                continue;
            const qsizetype start = out.size();
            out += "    \x01";
            m_codec.encodeTo(out, m_store.QuestText[n], Parts::QuestText);
            for (int a = 0; a < 4; ++a) {
                // Answers 0 to 3 get bytes 2 to 5; the loader takes byte - 1 as the field, and
                // field 0 is the question text.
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

    // Plain cp1251, not passed through m_codec; it stands outside the sections, where the loader
    // ignores lines.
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
