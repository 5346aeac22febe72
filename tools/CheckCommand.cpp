// qbtool check: repeats, answers, empty texts, characters and lengths the file
// cannot keep, and count texts, over any number of bases.

#include "BaseCheck.h"
#include "BaseIo.h"
#include "Commands.h"
#include "Console.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

constexpr int ExitClean = 0;
constexpr int ExitFound = 1;
constexpr int ExitUnreadable = 2;

QString placeText(const QStringList& files, const Place& p)
{
    return files[p.file] + u':' + QString::number(p.number);
}

QString lineOf(const QStringList& files, const Finding& f)
{
    QString line = placeText(files, f.place) + u": "_s + f.message;
    if (!f.others.isEmpty()) {
        QStringList others;
        for (const Place& p : f.others)
            others += placeText(files, p);
        line += u": "_s + others.join(u", "_s);
    }
    return line + u'\n';
}

QJsonObject placeJson(const QStringList& files, const Place& p)
{
    return {{u"file"_s, files[p.file]}, {u"number"_s, p.number}};
}

} // namespace

void addSheetAndCheckOptions(QCommandLineParser& parser)
{
    parser.addOption({u"json"_s, u"check: замечания в виде JSON."_s});
    parser.addOption({u"header"_s, u"export: первой строкой — заголовки столбцов; import: "
                                   u"первая строка — заголовки."_s});
    parser.addOption({u"info"_s,
                      u"export: куда записать сведения о базе (JSON); import: откуда их взять "
                      u"({\"Author\": …})."_s,
                      u"FILE.json"_s});
    for (const auto& [name, caption] :
         {std::pair{u"author"_s, u"автор"_s}, std::pair{u"compositor"_s, u"наборщик"_s},
          std::pair{u"description"_s, u"описание"_s}, std::pair{u"year"_s, u"год"_s},
          std::pair{u"site"_s, u"сайт"_s}})
        parser.addOption({name, u"import: сведения о базе, "_s + caption + u'.', u"TEXT"_s});
}

int runCheck(const QStringList& files, const QCommandLineParser& parser)
{
    BaseChecker checker;
    QJsonArray bases;
    int unreadable = 0;
    // A base is examined on a thread of its own while the next ones load; its
    // store is loaded again only after its result was taken, in file order.
    const int inFlight = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    std::vector<std::unique_ptr<BaseOnDisk>> disks;
    std::deque<std::future<BaseResult>> examining;
    const auto takeOldest = [&] {
        checker.take(examining.front().get());
        examining.pop_front();
    };
    for (int i = 0; i < files.size(); ++i) {
        if (int(examining.size()) == inFlight)
            takeOldest();
        if (int(disks.size()) <= i % inFlight)
            disks.push_back(std::make_unique<BaseOnDisk>());
        BaseOnDisk& disk = *disks[std::size_t(i % inFlight)];
        const Loaded loaded = disk.load(files[i]);
        QuestionStore& store = disk.store();
        const int held = disk.held();
        BaseResult read;
        if (loaded != Loaded::Whole) {
            ++unreadable;
            // The first record that did not decode, or the base itself.
            const int at = loaded == Loaded::Partly && held < store.count() ? held + 1 : 0;
            for (const Failure& failure : disk.failures())
                read.findings.push_back(
                    {Finding::Unreadable, {0, at}, u"не читается: "_s + failure.text(), {}});
        }
        if (loaded == Loaded::Not) {
            // Its fields may still be encoded: nothing in it is checked, but the
            // file keeps its place in the numbering.
            store.freeAll();
            store.clearInformation();
            store.QuestText[0] = QString::number(0);
        }
        examining.push_back(std::async(std::launch::async, [&store, read = std::move(read)] {
            BaseResult result = BaseChecker::examine(store);
            result.findings.insert(result.findings.begin(), read.findings.begin(),
                                   read.findings.end());
            return result;
        }));
        bases.append(QJsonObject{{u"file"_s, files[i]},
                                 {u"questions"_s, loaded == Loaded::Not ? 0 : held},
                                 {u"read"_s, loaded == Loaded::Whole}});
    }
    while (!examining.empty())
        takeOldest();
    const std::vector<Finding> findings = checker.finish();

    if (parser.isSet(u"json"_s)) {
        QJsonArray list;
        for (const Finding& f : findings) {
            QJsonArray others;
            for (const Place& p : f.others)
                others.append(placeJson(files, p));
            QJsonObject o = placeJson(files, f.place);
            o.insert(u"kind"_s, kindName(f.kind));
            o.insert(u"message"_s, f.message);
            if (!others.isEmpty())
                o.insert(u"others"_s, others);
            list.append(o);
        }
        const QJsonObject summary{{u"bases"_s, checker.bases()},
                                  {u"questions"_s, checker.questions()},
                                  {u"findings"_s, int(findings.size())},
                                  {u"unreadable"_s, unreadable}};
        writeOut(
            QJsonDocument(
                QJsonObject{{u"bases"_s, bases}, {u"findings"_s, list}, {u"summary"_s, summary}})
                .toJson(QJsonDocument::Indented));
    } else {
        QString out;
        for (const Finding& f : findings)
            out += lineOf(files, f);
        out += u"Проверено баз: "_s + QString::number(checker.bases()) + u", вопросов: "_s +
               QString::number(checker.questions()) + u"; замечаний: "_s +
               QString::number(findings.size());
        if (unreadable > 0)
            out += u"; не прочитано файлов: "_s + QString::number(unreadable);
        writeOut(out + u'\n');
    }
    if (unreadable > 0)
        return ExitUnreadable;
    return findings.empty() ? ExitClean : ExitFound;
}

} // namespace qb::tool
