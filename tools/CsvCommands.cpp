// qbtool export and the CSV/TSV side of qbtool import: bases to and from the
// tables spreadsheet programs read and write.

#include "BaseCheck.h"
#include "BaseCsv.h"
#include "BaseIo.h"
#include "BaseJson.h"
#include "Commands.h"
#include "Console.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <memory>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadInput = 2;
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
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    writeErr(u"qbtool "_s + command + u": "_s + Failure::fromFile(file, path, true).text() + u'\n');
    return false;
}

bool readInput(const QString& path, QByteArray& out, const QString& command)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) {
        writeErr(u"qbtool "_s + command + u": "_s + Failure::fromFile(file, path, false).text() +
                 u'\n');
        return false;
    }
    if (file.size() > MaxSheetBytes) {
        writeErr(u"qbtool "_s + command + u": "_s + path + u": файл слишком большой\n"_s);
        return false;
    }
    out = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        writeErr(u"qbtool "_s + command + u": "_s + Failure::fromFile(file, path, false).text() +
                 u'\n');
        return false;
    }
    return true;
}

// The record from --info FILE.json ({"Author": ...}, or a dump with "info"),
// then the single options over it. False with a message on bad JSON.
bool readInformation(const QCommandLineParser& parser, QuestionStore& store, QString& error)
{
    if (parser.isSet(u"info"_s)) {
        const QString path = parser.value(u"info"_s);
        QByteArray bytes;
        if (!readInput(path, bytes, u"import"_s)) {
            error = path + u": не читается"_s;
            return false;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        if (!doc.isObject()) {
            error = path + u": нужен объект JSON со сведениями о базе"_s +
                    (parseError.error != QJsonParseError::NoError
                         ? u" ("_s + parseError.errorString() + u')'
                         : QString());
            return false;
        }
        QJsonObject info = doc.object();
        if (info.value(u"info"_s).isObject())
            info = info.value(u"info"_s).toObject();
        for (const InfoKey& k : infoKeys) {
            const QJsonValue v = info.value(QLatin1StringView(k.key));
            if (k.field == Version || v.isUndefined())
                continue;
            if (!v.isString()) {
                error =
                    path + u": поле «"_s + QLatin1StringView(k.key) + u"» должно быть строкой"_s;
                return false;
            }
            store.BaseInformation[k.field] = v.toString();
        }
    }
    for (int i = 0; i < InfoOptionCount; ++i) {
        const QString name = QString::fromUtf16(InfoOptions[i]);
        if (parser.isSet(name))
            store.BaseInformation[infoKeys[i].field] = parser.value(name);
    }
    return true;
}

QByteArray informationJson(const QuestionStore& store)
{
    QJsonObject info;
    for (const InfoKey& k : infoKeys)
        info.insert(QLatin1StringView(k.key), store.BaseInformation[k.field]);
    return QJsonDocument(info).toJson(QJsonDocument::Indented);
}

} // namespace

bool isSheetPath(const QString& path)
{
    return path.endsWith(u".csv"_s, Qt::CaseInsensitive) ||
           path.endsWith(u".tsv"_s, Qt::CaseInsensitive);
}

int runExport(const QString& base, const QString& sheet, const QCommandLineParser& parser)
{
    if (!isSheetPath(sheet)) {
        writeErr(u"qbtool export: "_s + sheet + u": нужен файл .csv или .tsv\n"_s);
        return ExitBadInput;
    }
    auto disk = std::make_unique<BaseOnDisk>();
    if (disk->load(base) != Loaded::Whole) {
        for (const Failure& failure : disk->failures())
            writeErr(base + u": "_s + failure.text() + u'\n');
        return ExitFailed;
    }
    const QuestionStore& store = disk->store();
    if (!saveBytes(sheet,
                   writeSheet(questionRows(store, parser.isSet(u"header"_s)), delimiterFor(sheet)),
                   u"export"_s))
        return ExitFailed;
    if (parser.isSet(u"info"_s) &&
        !saveBytes(parser.value(u"info"_s), informationJson(store), u"export"_s))
        return ExitFailed;
    return ExitOk;
}

int runSheetImport(const QString& sheetPath, const QString& base, const QCommandLineParser& parser)
{
    QByteArray bytes;
    if (!readInput(sheetPath, bytes, u"import"_s))
        return ExitFailed;
    Sheet sheet;
    QString error;
    auto disk = std::make_unique<BaseOnDisk>();
    QuestionStore& store = disk->store();
    if (!readSheet(bytes, delimiterFor(sheetPath), sheet, error) ||
        !questionsFromRows(sheet, parser.isSet(u"header"_s), store, error)) {
        writeErr(u"qbtool import: "_s + sheetPath + u": "_s + error + u'\n');
        return ExitBadInput;
    }
    store.clearInformation();
    if (!readInformation(parser, store, error)) {
        writeErr(u"qbtool import: "_s + error + u'\n');
        return ExitBadInput;
    }

    // Say what the file will not keep rather than change it silently.
    BaseChecker checker;
    checker.check(store);
    for (const Finding& f : checker.finish()) {
        if (f.kind == Finding::Charset)
            writeErr(u"qbtool import: предупреждение: "_s + base + u':' +
                     QString::number(f.place.number) + u": "_s + f.message + u'\n');
    }
    if (const auto failure = disk->write(base)) {
        writeErr(u"qbtool import: "_s + base + u": "_s + failure->text() + u'\n');
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace qb::tool
