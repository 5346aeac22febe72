// qbtool export and the CSV/TSV side of qbtool import: bases to and from the
// tables spreadsheet programs read and write.

#include "BaseCheck.h"
#include "BaseCsv.h"
#include "BaseCsvParse.h"
#include "BaseIo.h"
#include "BaseJson.h"
#include "Commands.h"
#include "Console.h"
#include "Messages.h"

#include "base/FileName.h"
#include "base/Parallel.h"
#include "base/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

// Far above a table of 30000 full questions; keeps memory bounded.
constexpr qint64 MaxSheetBytes = qint64(1) << 30;

// The information fields the options and the side JSON carry (not Version:
// every save sets it).
constexpr int InfoOptionCount = 5;
const char16_t* const InfoOptions[InfoOptionCount] = {u"author", u"compositor", u"description",
                                                      u"year", u"site"};

bool saveBytes(const QString& path, const QByteArray& bytes)
{
    if (isStdStream(path))
        return writeOut(bytes) || true; // a failed write is reported at the end of the run
    if (const auto failure = saveFileGuarded(path, bytes)) {
        reportFile(shownOutput(path), *failure);
        return false;
    }
    return true;
}

QString tooBigText(qint64 maxSize)
{
    return u"файл слишком большой (больше "_s + QString::number(maxSize >> 20) + u" МБ)"_s;
}

// Opens an input of at most `maxSize` bytes ("-": standard input); a refusal
// goes to stderr and gives the exit status.
std::optional<int> openInput(QFile& file, const QString& path, qint64 maxSize)
{
    if (isStdStream(path)) {
        if (file.open(fileno(stdin), QIODevice::ReadOnly))
            return std::nullopt;
        reportFile(shownInput(path), Failure::fromNumber(FailNo::DeviceIo));
        return ExitFailed;
    }
    const auto failure = openRegularFile(file, path, maxSize);
    if (!failure)
        return std::nullopt;
    if (failure->number == FailNo::Overflow) {
        reportFile(shownInput(path), tooBigText(maxSize));
        return ExitRefused;
    }
    reportFile(shownInput(path), *failure);
    return ExitFailed;
}

// All of an input of at most `maxSize` bytes.
std::optional<int> readInput(const QString& path, qint64 maxSize, QByteArray& bytes)
{
    QFile file;
    if (const auto refused = openInput(file, path, maxSize))
        return refused;
    // One byte more tells a stream that is too long.
    bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError) {
        reportFile(shownInput(path), readFailure(file, path));
        return ExitFailed;
    }
    if (bytes.size() > maxSize) {
        reportFile(shownInput(path), tooBigText(maxSize));
        return ExitRefused;
    }
    return std::nullopt;
}

// Whether a save to `path` can succeed as far as can be told without writing:
// judged for every target before the first is written.
std::optional<Failure> judgeTarget(const QString& path)
{
    if (!isFaithfulName(path))
        return unfaithfulName();
    if (!isRegularOrAbsent(path))
        return Failure::fromNumber(FailNo::PathFileAccess);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return Failure::fromNumber(FailNo::PathNotFound);
    if (!folder.isWritable() && !(QFileInfo(path).isFile() && QFileInfo(path).isWritable()))
        return Failure::fromNumber(FailNo::PermissionDenied);
    return std::nullopt;
}

} // namespace

std::optional<int> readInformation(const Invocation& call, QuestionStore& store)
{
    if (call.isSet(u"info"_s)) {
        const QString path = call.value(u"info"_s);
        QByteArray bytes;
        if (const auto refused = readInput(path, MaxSheetBytes, bytes))
            return refused;
        QString error;
        if (!informationFromJson(bytes, store, error)) {
            reportFile(shownInput(path), error);
            return ExitRefused;
        }
    }
    for (int i = 0; i < InfoOptionCount; ++i) {
        const QString name = QString::fromUtf16(InfoOptions[i]);
        if (call.isSet(name))
            store.BaseInformation[infoKeys[i].field] = call.value(name);
    }
    return std::nullopt;
}

namespace {

QByteArray informationJson(const QuestionStore& store)
{
    QJsonObject info;
    for (const InfoKey& k : infoKeys)
        info.insert(QLatin1StringView(k.key), store.BaseInformation[k.field]);
    return QJsonDocument(info).toJson(QJsonDocument::Indented);
}

// "K таких полей" with the word after the number.
QString fieldsText(int count)
{
    const int last = count % 10;
    const bool teen = count % 100 >= 11 && count % 100 <= 14;
    const QString word = !teen && last == 1                ? u"такое поле"_s
                         : !teen && last >= 2 && last <= 4 ? u"таких поля"_s
                                                           : u"таких полей"_s;
    return QString::number(count) + u' ' + word;
}

// The rows of empty fields an import passed over.
QString emptyRowsNote(const SkippedRows& rows)
{
    QStringList numbers;
    for (const int row : rows.first)
        numbers << QString::number(row);
    QString note = u"пропущено строк без текста: "_s + QString::number(rows.count) + u" ("_s +
                   (rows.count == 1 ? u"строка "_s : u"строки "_s) + numbers.join(u", "_s);
    if (rows.count > rows.first.size())
        note += u", …"_s;
    return note + u')';
}

} // namespace

SheetKind sheetKind(const Invocation& call, const QString& path)
{
    if (call.isSet(u"format"_s)) {
        const QString format = call.value(u"format"_s).toLower();
        if (format == u"json"_s)
            return SheetKind::Json;
        if (format == u"csv"_s)
            return SheetKind::Csv;
        return format == u"tsv"_s ? SheetKind::Tsv : SheetKind::Wrong;
    }
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return SheetKind::Csv;
    if (path.endsWith(u".tsv"_s, Qt::CaseInsensitive))
        return SheetKind::Tsv;
    return SheetKind::Unnamed;
}

int runExport(const Invocation& call)
{
    const QString& base = call.args[0];
    const QString& sheet = call.args[1];
    const QString info = call.value(u"info"_s);
    const SheetKind kind = sheetKind(call, sheet);
    if (kind == SheetKind::Wrong || kind == SheetKind::Json)
        return call.usage(u"--format: таблица бывает csv или tsv"_s);
    if (kind == SheetKind::Unnamed && !isStdStream(sheet)) {
        reportFile(shownOutput(sheet), u"нужен файл .csv или .tsv (или --format csv, tsv)"_s);
        return ExitRefused;
    }
    if (isStdStream(sheet) && isStdStream(info))
        return call.usage(u"в стандартный вывод («-») можно записать только один файл"_s);
    auto disk = std::make_unique<BaseOnDisk>();
    if (disk->load(base) != Loaded::Whole) {
        printFailures(*disk, base);
        return ExitFailed;
    }
    // Both targets are judged before either is written: a FIFO or a name the
    // system cannot be given as --info must not cost the table it came with.
    for (const QString& target : {sheet, info}) {
        if (target.isEmpty() || isStdStream(target))
            continue;
        if (const auto failure = judgeTarget(target)) {
            reportFile(shownOutput(target), *failure);
            return ExitFailed;
        }
    }
    const QuestionStore& store = disk->store();
    if (!saveBytes(sheet, writeSheet(questionRows(store, call.isSet(u"header"_s)),
                                     kind == SheetKind::Tsv ? '\t' : ',')))
        return ExitFailed;
    if (!info.isEmpty() && !saveBytes(info, informationJson(store)))
        return ExitFailed;
    return ExitOk;
}

int runSheetImport(const QString& sheetPath, const QString& base, SheetKind kind,
                   const Invocation& call)
{
    QFile file;
    if (const auto refused = openInput(file, sheetPath, MaxSheetBytes))
        return *refused;
    auto disk = std::make_unique<BaseOnDisk>(processStore());
    QuestionStore& store = disk->store();
    QString error;
    SkippedRows emptyRows;
    switch (readQuestions(file, kind == SheetKind::Tsv ? '\t' : ',', call.isSet(u"header"_s), store,
                          error, &emptyRows)) {
    case SheetRead::Ok:
        break;
    case SheetRead::Refused:
        reportFile(shownInput(sheetPath), error);
        return ExitRefused;
    case SheetRead::ReadFailed:
        reportFile(shownInput(sheetPath), readFailure(file, sheetPath));
        return ExitFailed;
    }
    store.clearInformation();
    if (const auto refused = readInformation(call, store))
        return *refused;

    // Say what the file will not keep rather than change it silently. The check
    // runs beside the write, which of the store changes only the Version field,
    // one the check does not read.
    std::vector<Finding> lost;
    std::optional<Failure> failure;
    runTasks(2, [&](int task) {
        if (task == 0)
            failure = disk->write(base);
        else
            lost = charsetFindings(store);
    });
    if (emptyRows.count > 0)
        reportFile(shownInput(sheetPath), emptyRowsNote(emptyRows));
    // A table re-saved badly changes thousands of fields: the first few say
    // what, a count says how many more.
    constexpr std::size_t Shown = 20;
    for (std::size_t i = 0; i < std::min(lost.size(), Shown); ++i)
        reportFile(shownOutput(base), u"предупреждение: вопрос "_s +
                                          QString::number(lost[i].place.number) + u": "_s +
                                          lost[i].message);
    if (lost.size() > Shown)
        reportFile(shownOutput(base),
                   u"предупреждение: … и ещё "_s + fieldsText(int(lost.size() - Shown)));
    if (failure) {
        reportFile(shownOutput(base), *failure);
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace qb::tool
