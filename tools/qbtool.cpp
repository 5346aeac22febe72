// qbtool: question bases on the command line (dump to JSON, import from JSON,
// information, sample bases).

#include "BaseIo.h"
#include "BaseJson.h"
#include "Commands.h"
#include "Console.h"
#include "SampleBase.h"

#include "base/BaseFile.h"
#include "base/FileName.h"
#include "base/Memory.h"
#include "base/SafeFile.h"
#include "base/SizeText.h"
#include "base/Translation.h"

#include <QCommandLineParser>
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

enum class ReadResult
{
    Ok,
    TooBig,
    Failed
};

// All of `file`, read piece by piece: the size of a pipe or device is unknown.
ReadResult readJson(QFile& file, QByteArray& out)
{
    if (!file.isSequential() && file.size() > MaxJsonBytes)
        return ReadResult::TooBig;
    constexpr qint64 Chunk = 1 << 20;
    for (;;) {
        const qsizetype at = out.size();
        if (at >= MaxJsonBytes + 1)
            return ReadResult::TooBig;
        out.resize(at + qsizetype(qMin(Chunk, MaxJsonBytes + 1 - at)));
        const qint64 got = file.read(out.data() + at, out.size() - at);
        out.resize(at + qsizetype(qMax<qint64>(got, 0)));
        if (got < 0)
            return ReadResult::Failed;
        if (got == 0)
            return ReadResult::Ok;
    }
}

// Each failure of the last load on stderr, one line each, after `prefix`.
void printFailures(const BaseOnDisk& base, const QString& prefix = QString())
{
    for (const Failure& failure : base.failures())
        writeErr(prefix + failure.text() + u'\n');
}

// Writes the held base to `path`; a failure goes to stderr.
bool writeBase(BaseOnDisk& base, const QString& path)
{
    if (const auto failure = base.write(path)) {
        writeErr(failure->text() + u'\n');
        return false;
    }
    return true;
}

class Tool
{
public:
    explicit Tool(QCommandLineParser& parser, const QCommandLineOption& seed)
        : m_parser(parser), m_seed(seed)
    {
    }

    int usage(const QString& message)
    {
        writeErr(u"qbtool: "_s + message + u"\n\n"_s + m_parser.helpText());
        return ExitRefused;
    }

    int run(const QStringList& args)
    {
        // What a command holds is bounded, but the memory may still run out.
        try {
            return dispatch(args);
        } catch (const std::bad_alloc&) {
            writeErr(Failure::outOfMemory().text() + u'\n');
            return ExitFailed;
        }
    }

private:
    int dispatch(QStringList args)
    {
        if (args.isEmpty())
            return usage(u"не указана команда"_s);
        const QString command = args.takeFirst();
        if (command == u"dump"_s)
            return args.size() == 1 ? dump(args[0]) : usage(u"dump: нужен один файл"_s);
        if (command == u"check"_s)
            return !args.isEmpty() ? runCheck(args, m_parser) : usage(u"check: не указаны файлы"_s);
        if (command == u"export"_s)
            return args.size() == 2 ? runExport(args[0], args[1], m_parser)
                                    : usage(u"export: нужны файл базы и файл .csv или .tsv"_s);
        if (command == u"import"_s && args.size() == 2 && isSheetPath(args[0]))
            return runSheetImport(args[0], args[1], m_parser);
        if (command == u"import"_s)
            return args.size() == 2 ? import(args[0], args[1])
                                    : usage(u"import: нужны файл JSON и файл базы"_s);
        if (command == u"info"_s)
            return !args.isEmpty() ? info(args) : usage(u"info: не указаны файлы"_s);
        if (command == u"sample"_s)
            return args.size() == 1 || args.size() == 2
                       ? sample(args[0], args.size() == 2 ? args[1] : QString())
                       : usage(u"sample: нужен файл базы и, если надо, число вопросов"_s);
        return usage(u"неизвестная команда «"_s + command + u'»');
    }

    int dump(const QString& path)
    {
        BaseOnDisk base(processStore());
        base.load(path);
        const bool loaded = base.recordsWhole();
        printFailures(base);
        if (!loaded)
            return ExitFailed;
        writeOut(baseToJson(base.store()));
        return ExitOk;
    }

    int import(const QString& in, const QString& out)
    {
        BaseOnDisk base(processStore());
        QFile file;
        // Only "-" is read as a stream; a named FIFO or device is refused at once.
        std::optional<Failure> failure;
        if (in == u"-"_s) {
            if (!file.open(stdin, QIODevice::ReadOnly))
                failure = Failure::fromFile(file, in, false);
        } else {
            failure = openRegularFile(file, in, MaxJsonBytes);
        }
        const auto tooBig = [&] {
            writeErr(u"qbtool import: "_s + in + u": файл JSON слишком большой (больше "_s +
                     QString::number(MaxJsonBytes >> 20) + u" МБ)\n"_s);
            return ExitRefused;
        };
        if (failure && failure->number == FailNo::Overflow)
            return tooBig();
        if (failure) {
            writeErr(failure->text() + u'\n');
            return ExitFailed;
        }
        QByteArray json;
        switch (readJson(file, json)) {
        case ReadResult::TooBig:
            return tooBig();
        case ReadResult::Failed:
            writeErr(Failure::fromFile(file, in, false).text() + u'\n');
            return ExitFailed;
        case ReadResult::Ok:
            break;
        }
        QString error;
        if (!baseFromJson(json, base.store(), error)) {
            writeErr(u"qbtool import: "_s + in + u": "_s + error + u'\n');
            return ExitRefused;
        }
        warnAboutReplacedCharacters(base.store());
        return writeBase(base, out) ? ExitOk : ExitFailed;
    }

    // The codec saves what Windows-1251 lacks as "?" and control characters as
    // spaces; say so rather than change a text silently.
    static void warnAboutReplacedCharacters(const QuestionStore& store)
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
        writeErr(u"qbtool import: предупреждение: символы без кода в Windows-1251 записаны как "
                 u"«?», управляющие символы — как пробел: "_s +
                 list + u'\n');
    }

    int info(const QStringList& paths)
    {
        BaseOnDisk base(processStore());
        bool failed = false;
        QString out;
        for (const QString& path : paths) {
            base.load(path);
            const bool loaded = base.recordsWhole();
            printFailures(base, path + u": "_s);
            // A field that failed to decode is part of what this command shows.
            failed = failed || !loaded || !base.failures().isEmpty();
            if (!loaded)
                continue;
            const auto& info = base.store().BaseInformation;
            if (!out.isEmpty())
                out += u'\n';
            out += u"Имя файла: "_s + path + u'\n' + u"Размер: "_s +
                   SizeText(QFileInfo(path).size()) + u'\n' + u"Количество вопросов: "_s +
                   base.store().QuestText[0] + u'\n' + u"Автор: "_s + info[Author] + u'\n' +
                   u"Наборщик: "_s + info[Compositor] + u'\n' + u"Описание: "_s +
                   info[Description] + u'\n' + u"Год: "_s + info[Year] + u'\n' + u"Сайт: "_s +
                   info[Site] + u'\n' + u"Версия: "_s + info[Version] + u'\n';
        }
        writeOut(out);
        return failed ? ExitFailed : ExitOk;
    }

    int sample(const QString& out, const QString& countText)
    {
        int count = 100;
        if (!countText.isNull()) {
            bool ok = false;
            count = countText.toInt(&ok);
            if (!ok || count < 0 || count > MaxQuest)
                return usage(u"sample: число вопросов должно быть от 0 до "_s +
                             QString::number(MaxQuest));
        }
        bool ok = false;
        const quint32 seed = m_parser.value(m_seed).toUInt(&ok);
        if (!ok)
            return usage(u"--seed: нужно целое число от 0 до 4294967295"_s);
        BaseOnDisk base(processStore());
        fillSampleBase(base.store(), count, seed);
        return writeBase(base, out) ? ExitOk : ExitFailed;
    }

    QCommandLineParser& m_parser;
    const QCommandLineOption& m_seed;
};

} // namespace

int main(int argc, char* argv[])
{
    // Before anything is allocated: the process loads a few bases and exits.
    tuneHeapForShortRun();
    QCoreApplication app(argc, argv);
    installQtTranslation(); // before the parser: its help and errors are Qt's texts
    QCoreApplication::setApplicationName(u"qbtool"_s);
    QCoreApplication::setApplicationVersion(editorVersionText());
    prepareConsole();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Базы вопросов (.qb0 … .qb6) из командной строки.\n\n"
        u"Команды:\n"
        u"  dump FILE            база в виде JSON (UTF-8) на stdout\n"
        u"  import IN.json OUT   записать базу OUT из JSON того же вида (IN «-»: stdin)\n"
        u"  info FILE…           имя, размер, число вопросов и сведения о базах\n"
        u"  sample OUT [N]       записать пример базы из N вопросов (по умолчанию 100)\n"
        u"  check FILE…          повторы вопросов, одинаковые и пустые ответы, символы и длины, "
        u"которые файл не сохранит (0 — чисто, 1 — есть замечания, 2 — файл не читается)\n"
        u"  export FILE OUT.csv  база в таблицу CSV или TSV (UTF-8 с BOM)\n"
        u"  import IN.csv OUT    записать базу OUT из таблицы CSV или TSV\n\n"
        u"Коды выхода: 0 — успех, 1 — ошибка чтения или записи базы, 2 — неверный вызов "
        u"или неверный JSON, CSV или TSV."_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption seed(u"seed"_s, u"Начальное число примера базы (sample)."_s, u"N"_s,
                                  u"1"_s);
    parser.addOption(seed);
    addSheetAndCheckOptions(parser);
    parser.addPositionalArgument(u"command"_s, u"dump, import, info, sample, check или export."_s);
    parser.addPositionalArgument(u"args"_s, u"Файлы и числа команды."_s, u"[args…]"_s);

    Tool tool(parser, seed);
    // From the bytes the system gave: a name that is no UTF-8 is refused by the
    // loader instead of standing for another file.
    if (!parser.parse(nativeArguments(argc, argv)))
        return tool.usage(parser.errorText());
    // Printed here, not by the parser: on Windows it shows them in a message box
    // when it finds no console, and a run with its output in a file would wait on it.
    if (parser.isSet(version)) {
        writeOut(QCoreApplication::applicationName() + u' ' +
                 QCoreApplication::applicationVersion() + u'\n');
        return ExitOk;
    }
    if (parser.isSet(help) || parser.isSet(u"help-all"_s)) {
        writeOut(parser.helpText());
        return ExitOk;
    }
    return tool.run(parser.positionalArguments());
}
