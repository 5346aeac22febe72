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

#include "base/Parallel.h"
#include "base/SafeFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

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

char delimiterFor(const QString& path)
{
    return path.endsWith(u".tsv"_s, Qt::CaseInsensitive) ? '\t' : ',';
}

bool saveBytes(const QString& path, const QByteArray& bytes, const QString& command)
{
    if (const auto failure = saveFileGuarded(path, bytes)) {
        writeErr(u"qbtool "_s + command + u": "_s + path + u": "_s + failure->text() + u'\n');
        return false;
    }
    return true;
}

// Opens an input of at most `maxSize` bytes; a refusal goes to stderr and
// gives the exit status.
std::optional<int> openInput(QFile& file, const QString& path, qint64 maxSize)
{
    const auto failure = openRegularFile(file, path, maxSize);
    if (!failure)
        return std::nullopt;
    if (failure->number == FailNo::Overflow) {
        reportFile(path,
                   u"файл слишком большой (больше "_s + QString::number(maxSize >> 20) + u" МБ)"_s);
        return ExitRefused;
    }
    reportFile(path, *failure);
    return ExitFailed;
}

// All of an input of at most `maxSize` bytes.
std::optional<int> readInput(const QString& path, qint64 maxSize, QByteArray& bytes)
{
    QFile file;
    if (const auto refused = openInput(file, path, maxSize))
        return refused;
    bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return std::nullopt;
    reportFile(path, Failure::fromFile(file, path, false));
    return ExitFailed;
}

QByteArray informationJson(const QuestionStore& store)
{
    QJsonObject info;
    for (const InfoKey& k : infoKeys)
        info.insert(QLatin1StringView(k.key), store.BaseInformation[k.field]);
    return QJsonDocument(info).toJson(QJsonDocument::Indented);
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
            reportFile(path, error);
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

bool isSheetPath(const QString& path)
{
    return path.endsWith(u".csv"_s, Qt::CaseInsensitive) ||
           path.endsWith(u".tsv"_s, Qt::CaseInsensitive);
}

int runExport(const Invocation& call)
{
    const QString& base = call.args[0];
    const QString& sheet = call.args[1];
    if (!isSheetPath(sheet)) {
        writeErr(u"qbtool export: "_s + sheet + u": нужен файл .csv или .tsv\n"_s);
        return ExitRefused;
    }
    auto disk = std::make_unique<BaseOnDisk>();
    if (disk->load(base) != Loaded::Whole) {
        for (const Failure& failure : disk->failures())
            writeErr(base + u": "_s + failure.text() + u'\n');
        return ExitFailed;
    }
    // Both targets are judged before either is written: a FIFO as --info must not
    // cost the table it would have come with.
    for (const QString& target : {sheet, call.value(u"info"_s)}) {
        if (!target.isEmpty() && !isRegularOrAbsent(target)) {
            writeErr(u"qbtool export: "_s + target + u": "_s +
                     Failure::fromNumber(FailNo::PathFileAccess).text() + u'\n');
            return ExitFailed;
        }
    }
    const QuestionStore& store = disk->store();
    if (!saveBytes(sheet,
                   writeSheet(questionRows(store, call.isSet(u"header"_s)), delimiterFor(sheet)),
                   u"export"_s))
        return ExitFailed;
    if (call.isSet(u"info"_s) &&
        !saveBytes(call.value(u"info"_s), informationJson(store), u"export"_s))
        return ExitFailed;
    return ExitOk;
}

int runSheetImport(const QString& sheetPath, const QString& base, const Invocation& call)
{
    QFile file;
    if (const auto refused = openInput(file, sheetPath, MaxSheetBytes))
        return *refused;
    auto disk = std::make_unique<BaseOnDisk>(processStore());
    QuestionStore& store = disk->store();
    QString error;
    switch (readQuestions(file, delimiterFor(sheetPath), call.isSet(u"header"_s), store, error)) {
    case SheetRead::Ok:
        break;
    case SheetRead::Refused:
        writeErr(u"qbtool import: "_s + sheetPath + u": "_s + error + u'\n');
        return ExitRefused;
    case SheetRead::ReadFailed:
        writeErr(u"qbtool import: "_s + sheetPath + u": "_s +
                 Failure::fromFile(file, sheetPath, false).text() + u'\n');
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
    for (const Finding& f : lost)
        writeErr(u"qbtool import: предупреждение: "_s + base + u':' +
                 QString::number(f.place.number) + u": "_s + f.message + u'\n');
    if (failure) {
        writeErr(u"qbtool import: "_s + base + u": "_s + failure->text() + u'\n');
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace qb::tool
