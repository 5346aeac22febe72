// qbtool check: repeats, answers, empty texts, characters and lengths the file
// cannot keep, and count texts, over any number of bases.

#include "BaseCheck.h"
#include "BaseIo.h"
#include "Commands.h"
#include "Console.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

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

// One file loaded and examined.
struct CheckedFile
{
    BaseResult result;
    Loaded loaded = Loaded::Not;
    int held = 0;
};

CheckedFile loadAndExamine(BaseOnDisk& disk, const QString& file)
{
    CheckedFile checked;
    checked.loaded = disk.load(file);
    checked.held = disk.held();
    QuestionStore& store = disk.store();
    std::vector<Finding> unread;
    if (checked.loaded != Loaded::Whole) {
        // The first record that did not decode, or the base itself.
        const int at =
            checked.loaded == Loaded::Partly && checked.held < store.count() ? checked.held + 1 : 0;
        for (const Failure& failure : disk.failures())
            unread.push_back(
                {Finding::Unreadable, {0, at}, u"не читается: "_s + failure.text(), {}});
    }
    if (checked.loaded == Loaded::Not) {
        // Its fields may still be encoded: nothing in it is checked, but the
        // file keeps its place in the numbering.
        store.freeAll();
        store.clearInformation();
        store.QuestText[0] = QString::number(0);
    }
    // Examined right after its load, on the same thread, while its texts are
    // still in this core's cache.
    checked.result = BaseChecker::examine(store);
    checked.result.findings.insert(checked.result.findings.begin(), unread.begin(), unread.end());
    return checked;
}

int runCheck(const QStringList& files, const QCommandLineParser& parser)
{
    // A few threads load and examine the files, each into a store of its own,
    // taking the next file as they get free; the results are taken in file
    // order, so the output is the same whatever thread did what.
    const int count = int(files.size());
    const int workers =
        std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, std::min(4, count)));
    std::vector<std::promise<CheckedFile>> done(static_cast<std::size_t>(count));
    std::vector<std::future<CheckedFile>> results;
    for (auto& promise : done)
        results.push_back(promise.get_future());
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    // Joined on every way out, a failure carried from a worker included.
    const auto joinAll = qScopeGuard([&pool] {
        for (std::thread& t : pool)
            t.join();
    });
    for (int w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            auto disk = std::make_unique<BaseOnDisk>();
            for (int i = next++; i < count; i = next++) {
                try {
                    done[std::size_t(i)].set_value(loadAndExamine(*disk, files[i]));
                } catch (...) {
                    done[std::size_t(i)].set_exception(std::current_exception());
                }
            }
        });
    }

    BaseChecker checker;
    QJsonArray bases;
    int unreadable = 0;
    for (int i = 0; i < count; ++i) {
        CheckedFile checked = results[std::size_t(i)].get();
        if (checked.loaded != Loaded::Whole)
            ++unreadable;
        checker.take(std::move(checked.result));
        bases.append(QJsonObject{{u"file"_s, files[i]},
                                 {u"questions"_s, checked.loaded == Loaded::Not ? 0 : checked.held},
                                 {u"read"_s, checked.loaded == Loaded::Whole}});
    }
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
        return ExitRefused;
    return findings.empty() ? ExitOk : ExitFailed;
}

} // namespace qb::tool
