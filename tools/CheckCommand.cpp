// qbtool check: repeats, answers, empty texts, characters and lengths the file
// cannot keep, and count texts, over any number of bases; with --spelling also
// the words no dictionary knows.

#include "BaseCheck.h"
#include "BaseIo.h"
#include "Commands.h"
#include "Console.h"
#include "Messages.h"

#include "base/Parallel.h"
#include "spell/BaseSpelling.h"
#include "spell/Speller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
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

// One file loaded and examined.
struct CheckedFile
{
    BaseResult result;
    Loaded loaded = Loaded::Not;
    int held = 0;
};

// The spelling of a run: the dictionaries load while the first files do.
class RunSpelling
{
public:
    explicit RunSpelling(bool wanted) : m_ready(m_promise.get_future().share())
    {
        if (!wanted)
            m_promise.set_value(nullptr);
    }
    // Once, on the main thread: loads the dictionaries and the word lists.
    // False when a word list cannot be read; the workers are then told to stop.
    bool load(const QStringList& wordLists)
    {
        // The workers wait for the dictionaries: a throw (out of memory) must
        // still free them, or the join on the way out would wait for ever.
        try {
            return loadSpeller(wordLists);
        } catch (...) {
            m_abandoned = true;
            m_promise.set_value(nullptr);
            throw;
        }
    }
    // What a worker checks words with; null without spelling.
    spell::Speller* speller() const { return m_ready.get(); }
    bool abandoned() const { return m_abandoned; }

private:
    bool loadSpeller(const QStringList& wordLists)
    {
        auto speller = std::make_unique<spell::Speller>();
        if (!speller->note().isEmpty()) {
            report(speller->note());
            speller->takeDamageNote(); // said now, not again at the end
        }
        for (const QString& path : wordLists) {
            if (auto failure = speller->addSessionWordList(path)) {
                reportFile(shownInput(path), u"словарь: "_s + failure->text());
                m_abandoned = true;
                m_promise.set_value(nullptr);
                return false;
            }
        }
        m_speller = std::move(speller);
        m_promise.set_value(m_speller->isActive() ? m_speller.get() : nullptr);
        return true;
    }

    std::unique_ptr<spell::Speller> m_speller;
    std::promise<spell::Speller*> m_promise;
    std::shared_future<spell::Speller*> m_ready;
    std::atomic<bool> m_abandoned{false};
};

// One finding per question and unknown word, in the order the words stand.
void addSpelling(const QuestionStore& store, spell::Speller& speller,
                 std::vector<Finding>& findings)
{
    for (const spell::QuestionSpelling& question : spell::findUnknownWords(store, speller)) {
        for (const spell::UnknownWord& word : question.words) {
            findings.push_back(check::spellingFinding({0, question.number}, word.text));
            findings.back().atSentenceStart = word.atSentenceStart;
        }
    }
}

QStringList spellingWords(const std::vector<Finding>& findings)
{
    QStringList words;
    QSet<QString> seen;
    for (const Finding& f : findings) {
        if (f.kind == Finding::Spelling && !seen.contains(f.word)) {
            seen.insert(f.word);
            words.append(f.word);
        }
    }
    return words;
}

// Unknown words that look like names become name findings, kept only when
// `names`; the misspellings get their suggestions. Each word is looked at and
// suggested for once, on several threads.
void classifyAndSuggest(std::vector<Finding>& findings, spell::Speller& speller, bool names)
{
    const int threads = workerCount(8);
    speller.lookNearAll(spellingWords(findings), threads);
    std::vector<Finding> kept;
    kept.reserve(findings.size());
    for (Finding& f : findings) {
        if (f.kind == Finding::Spelling &&
            speller.kindOf(f.word, f.atSentenceStart) == spell::UnknownKind::Name) {
            if (names)
                kept.push_back(check::nameFinding(f.place, f.word));
        } else {
            kept.push_back(std::move(f));
        }
    }
    findings = std::move(kept);
    speller.suggestAll(spellingWords(findings), threads);
    for (Finding& f : findings) {
        if (f.kind == Finding::Spelling)
            f = check::spellingFinding(f.place, f.word,
                                       speller.cachedSuggestions(f.word).value_or(QStringList()));
    }
    // A dictionary that broke on the way knows every word from then on: what it
    // called unknown before cannot be trusted either.
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&speller](const Finding& f) {
                                      return (f.kind == Finding::Spelling ||
                                              f.kind == Finding::Name) &&
                                             speller.isKnown(f.word);
                                  }),
                   findings.end());
}

CheckedFile loadAndExamine(BaseOnDisk& disk, const QString& file, const RunSpelling& spelling)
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
    if (spell::Speller* speller = spelling.speller())
        addSpelling(store, *speller, checked.result.findings);
    return checked;
}

int runCheck(const Invocation& call)
{
    const QStringList& files = call.args;
    if (files.count(u"-"_s) > 1)
        return call.usage(oneStandardInput());
    // A few threads load and examine the files, each into a store of its own,
    // taking the next file as they get free; the results are taken in file
    // order, so the output is the same whatever thread did what. With spelling
    // this thread first loads the dictionaries, which the others wait for,
    // then joins them.
    const int count = int(files.size());
    std::vector<CheckedFile> results(static_cast<std::size_t>(count));
    const QStringList wordLists = call.values(u"dictionary"_s);
    const bool wantNames = call.isSet(u"names"_s);
    const bool wantSpelling = call.isSet(u"spelling"_s) || wantNames || !wordLists.isEmpty();
    RunSpelling spelling(wantSpelling);
    bool refused = false;
    std::atomic<int> next{0};
    runTasks(workerCount(4, count) + (wantSpelling ? 1 : 0), [&](int t) {
        if (t == 0 && wantSpelling && !spelling.load(wordLists))
            refused = true;
        std::unique_ptr<BaseOnDisk> disk; // a store, once there is a file for it
        for (int i = next++; i < count && !spelling.abandoned(); i = next++) {
            if (!disk)
                disk = std::make_unique<BaseOnDisk>();
            results[std::size_t(i)] = loadAndExamine(*disk, files[i], spelling);
        }
    });
    if (refused)
        return ExitRefused;

    BaseChecker checker;
    QJsonArray bases;
    int unreadable = 0;
    for (int i = 0; i < count; ++i) {
        CheckedFile& checked = results[std::size_t(i)];
        if (checked.loaded != Loaded::Whole)
            ++unreadable;
        checker.take(std::move(checked.result));
        bases.append(QJsonObject{{u"file"_s, files[i]},
                                 {u"questions"_s, checked.loaded == Loaded::Not ? 0 : checked.held},
                                 {u"read"_s, checked.loaded == Loaded::Whole}});
    }
    std::vector<Finding> findings = checker.finish();
    if (spell::Speller* speller = spelling.speller()) {
        classifyAndSuggest(findings, *speller, wantNames);
        // A dictionary that broke on the way is said once; the rest stands.
        const QString damage = speller->takeDamageNote();
        if (!damage.isEmpty())
            report(damage);
    }

    if (call.isSet(u"json"_s)) {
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
            if (f.kind == Finding::Spelling) {
                o.insert(u"word"_s, f.word);
                o.insert(u"suggestions"_s, QJsonArray::fromStringList(f.suggestions));
            } else if (f.kind == Finding::Name) {
                o.insert(u"word"_s, f.word);
            }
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
