// qbtool: question bases on the command line (dump to JSON, import from JSON,
// information, sample bases).

#include "BaseIo.h"
#include "BaseJson.h"
#include "Commands.h"
#include "Console.h"
#include "Messages.h"
#include "SampleBase.h"

#include "base/BaseFile.h"
#include "base/FileName.h"
#include "base/Memory.h"
#include "base/SafeFile.h"
#include "base/SizeText.h"
#include "base/Translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <new>
#include <optional>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::tool;

namespace {

// Far above the JSON of any real base; keeps an endless device or pipe from
// filling the memory.
constexpr qint64 MaxJsonBytes = qint64(1) << 30;

// TooBig and Failed stay apart because import() answers them with different exit codes: too big is
// refused input (ExitRefused), a failed read is ExitFailed.
enum class ReadResult
{
    Ok,
    TooBig,
    Failed
};

// All of `file`, read piece by piece: the size of a pipe or device is unknown.
ReadResult readJson(QFile& file, QByteArray& out)
{
    // A file with a known size is refused before anything is read. For a pipe the size says
    // nothing, so the check in the loop has to catch it.
    if (!file.isSequential() && file.size() > MaxJsonBytes)
        return ReadResult::TooBig;
    constexpr qint64 Chunk = 1 << 20;
    for (;;) {
        // The buffer may grow to one byte past the limit, which tells a file of exactly the limit
        // from a longer one. At 1073741824 bytes there is still room for one more: a read of 0
        // then means Ok, while a read of 1 makes the next pass return TooBig.
        const qsizetype at = out.size();
        if (at >= MaxJsonBytes + 1)
            return ReadResult::TooBig;
        // Room for the next piece: 1 MiB, or less when the limit is nearer.
        out.resize(at + qsizetype(qMin(Chunk, MaxJsonBytes + 1 - at)));
        const qint64 got = file.read(out.data() + at, out.size() - at);
        // Cut back to what really arrived. A short read would otherwise leave bytes in the JSON
        // that were never read, and a failed one (-1) counts as nothing.
        out.resize(at + qsizetype(qMax<qint64>(got, 0)));
        if (got < 0)
            return ReadResult::Failed;
        if (got == 0)
            return ReadResult::Ok;
    }
}

int dumpBase(const QString& path)
{
    BaseOnDisk base(processStore());
    base.load(path);
    const bool loaded = base.recordsWhole();
    printFailures(base, path);
    if (!loaded)
        return ExitFailed;
    writeOut(baseToJson(base.store()));
    return ExitOk;
}

// The codec saves what Windows-1251 lacks as "?" and control characters as
// spaces; say so rather than change a text silently.
void warnAboutReplacedCharacters(const QuestionStore& store, const QString& out)
{
    const auto altered = [](const QString& text) {
        for (const QChar c : text) {
            const int code = TextCodec::codeOf(c);
            if ((code == '?' && c != u'?') || (code == ' ' && c != u' '))
                return true;
        }
        return false;
    };
    QStringList where;
    for (const auto& k : infoKeys) {
        if (k.field != Version && altered(store.BaseInformation[k.field]))
            where += QLatin1StringView(k.key);
    }
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        bool hit = altered(store.QuestText[n]);
        for (const QString& answer : store.QuestVersions[n])
            hit = hit || altered(answer);
        if (hit)
            where += u"вопрос "_s + QString::number(n);
    }
    if (where.isEmpty())
        return;
    constexpr int Shown = 10;
    QString list = QStringList(where.mid(0, Shown)).join(u", "_s);
    if (where.size() > Shown)
        list += u" и ещё "_s + QString::number(where.size() - Shown);
    reportFile(shownOutput(out), u"предупреждение: символы без кода в Windows-1251 записаны "
                                 u"как «?», управляющие символы — как пробел: "_s +
                                     list);
}

int importJson(const QString& in, const QString& out)
{
    BaseOnDisk base(processStore());
    QFile file;
    // Only "-" is read as a stream; a named FIFO or device is refused at once.
    std::optional<Failure> failure;
    if (isStdStream(in)) {
        if (!file.open(fileno(stdin), QIODevice::ReadOnly))
            failure = readFailure(file, in);
    } else {
        failure = openRegularFile(file, in, MaxJsonBytes);
    }
    const auto tooBig = [&] {
        reportFile(shownInput(in), u"файл JSON слишком большой (больше "_s +
                                       QString::number(MaxJsonBytes >> 20) + u" МБ)"_s);
        return ExitRefused;
    };
    if (failure && failure->number == FailNo::Overflow)
        return tooBig();
    if (failure) {
        reportFile(shownInput(in), *failure);
        return ExitFailed;
    }
    QByteArray json;
    switch (readJson(file, json)) {
    case ReadResult::TooBig:
        return tooBig();
    case ReadResult::Failed:
        reportFile(shownInput(in), readFailure(file, in));
        return ExitFailed;
    case ReadResult::Ok:
        break;
    }
    QString error;
    if (!baseFromJson(json, base.store(), error)) {
        reportFile(shownInput(in), error);
        return ExitRefused;
    }
    warnAboutReplacedCharacters(base.store(), out);
    return writeBase(base, out) ? ExitOk : ExitFailed;
}

int infoOf(const QStringList& paths)
{
    BaseOnDisk base(processStore());
    bool failed = false;
    QString out;
    for (const QString& path : paths) {
        base.load(path);
        const bool loaded = base.recordsWhole();
        printFailures(base, path);
        // A field that failed to decode is part of what this command shows.
        failed = failed || !loaded || !base.failures().isEmpty();
        if (!loaded)
            continue;
        const auto& info = base.store().BaseInformation;
        if (!out.isEmpty())
            out += u'\n';
        out += u"Имя файла: "_s + path + u'\n' + u"Размер: "_s + SizeText(base.size()) + u'\n' +
               u"Количество вопросов: "_s + base.store().QuestText[0] + u'\n' + u"Автор: "_s +
               info[Author] + u'\n' + u"Наборщик: "_s + info[Compositor] + u'\n' + u"Описание: "_s +
               info[Description] + u'\n' + u"Год: "_s + info[Year] + u'\n' + u"Сайт: "_s +
               info[Site] + u'\n' + u"Версия: "_s + info[Version] + u'\n';
    }
    writeOut(out);
    return failed ? ExitFailed : ExitOk;
}

int sampleBase(const Invocation& call, const QString& out, const QString& countText)
{
    int count = 100;
    if (!countText.isNull()) {
        bool ok = false;
        count = countText.toInt(&ok);
        if (!ok || count < 0 || count > MaxQuest)
            return call.usage(u"число вопросов должно быть от 0 до "_s + QString::number(MaxQuest));
    }
    bool ok = false;
    const quint32 seed = call.value(u"seed"_s).toUInt(&ok);
    if (!ok)
        return call.usage(u"--seed: нужно целое число от 0 до 4294967295"_s);
    BaseOnDisk base(processStore());
    fillSampleBase(base.store(), count, seed);
    return writeBase(base, out) ? ExitOk : ExitFailed;
}

} // namespace

namespace qb::tool {

void printFailures(const BaseOnDisk& base, const QString& path)
{
    for (const Failure& failure : base.failures())
        reportFile(shownInput(path), failure);
}

bool writeBase(BaseOnDisk& base, const QString& path)
{
    if (const auto failure = base.write(path)) {
        reportFile(shownOutput(path), *failure);
        return false;
    }
    return true;
}

int runDump(const Invocation& call)
{
    return dumpBase(call.args[0]);
}

int runImport(const Invocation& call)
{
    const QString& in = call.args[0];
    if (isStdStream(in) && isStdStream(call.value(u"info"_s)))
        return call.usage(oneStandardInput());
    const SheetKind kind = sheetKind(call, in);
    if (kind == SheetKind::Wrong)
        return call.usage(u"--format: нужно json, csv или tsv"_s);
    if (kind == SheetKind::Csv || kind == SheetKind::Tsv)
        return runSheetImport(in, call.args[1], kind, call);
    for (const QString& option : {u"header"_s, u"info"_s, u"author"_s, u"compositor"_s,
                                  u"description"_s, u"year"_s, u"site"_s}) {
        if (call.isSet(option))
            return call.usage(u"параметр --"_s + option + u" относится только к таблицам"_s);
    }
    return importJson(call.args[0], call.args[1]);
}

int runInfo(const Invocation& call)
{
    if (call.args.count(u"-"_s) > 1)
        return call.usage(oneStandardInput());
    return infoOf(call.args);
}

int runSample(const Invocation& call)
{
    return sampleBase(call, call.args[0], call.args.size() == 2 ? call.args[1] : QString());
}

} // namespace qb::tool

int main(int argc, char* argv[])
{
    // Before anything is allocated: the process loads a few bases and exits.
    tuneHeapForShortRun();
    QCoreApplication app(argc, argv);
    installQtTranslation(); // before the parser: its help and errors are Qt's texts
    QCoreApplication::setApplicationName(u"qbtool"_s);
    QCoreApplication::setApplicationVersion(editorVersionText());
    prepareConsole();

    // From the bytes the system gave: a name that is no UTF-8 is refused by the
    // loader instead of standing for another file.
    const QStringList arguments = nativeArguments(argc, argv);
    // What a command holds is bounded, but the memory may still run out.
    try {
        return runCommandLine(arguments);
    } catch (const std::bad_alloc&) {
        report(Failure::outOfMemory().text());
        return ExitFailed;
    }
}
