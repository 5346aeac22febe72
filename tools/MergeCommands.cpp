// qbtool merge and split: questions moved between whole bases, repeats left
// out as the checks find them.

#include "BaseIo.h"
#include "Commands.h"
#include "Console.h"
#include "Messages.h"

#include "base/FileName.h"
#include "check/BaseCheck.h"

#include <QFileInfo>
#include <QHash>

#include <memory>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

// Loads `path` whole; a file read in part would lose its tail unseen.
bool loadWhole(BaseOnDisk& disk, const QString& path)
{
    // The result of the load is not used: the verdict below comes from recordsWhole() and
    // failures().
    disk.load(path);
    printFailures(disk, path);
    if (disk.recordsWhole() && disk.failures().isEmpty())
        return true;
    // With no failure listed the refusal would otherwise be silent.
    if (disk.failures().isEmpty())
        reportFile(shownInput(path), u"файл прочитан не полностью"_s);
    return false;
}

// Leaves the count of `to` alone; callers set it once their slots, numbered from 1, are filled.
void copyQuestion(const QuestionStore& from, int n, QuestionStore& to, int at)
{
    to.QuestText[at] = from.QuestText[n];
    to.QuestVersions[at] = from.QuestVersions[n];
    to.QuestReady[at] = 1;
}

} // namespace

// Takes the questions in the order of the inputs, keeps the first of each folded text and numbers
// them anew from 1. The result is written once, after all inputs are read, so an unreadable one
// stops the merge before any output.
int runMerge(const Invocation& call)
{
    const QString out = call.args[0];
    const QStringList inputs = call.args.mid(1);
    QuestionStore& merged = processStore();
    // The store is shared by the process, so it is emptied before slots are filled one by one.
    merged.freeAll();
    merged.clearInformation();
    auto disk = std::make_unique<BaseOnDisk>();

    struct Place
    {
        int input;
        int number;
    };
    QHash<QString, Place> first; // folded question text: where it stood first
    QString dropped;
    int kept = 0;
    int over = 0; // questions past the largest base
    for (int i = 0; i < inputs.size(); ++i) {
        if (!loadWhole(*disk, inputs[i]))
            return ExitFailed;
        const QuestionStore& store = disk->store();
        // The first base supplies the information record; the options read later go over it.
        if (i == 0)
            merged.BaseInformation = store.BaseInformation;
        QString key;
        for (int n = 1; n <= MaxQuest; ++n) {
            if (!store.isReady(n))
                continue;
            // Only the question text decides: a repeat is dropped even if its QuestVersions
            // differ.
            check::foldInto(key, store.QuestText[n]);
            // An empty text is no question anyone could repeat.
            if (!key.isEmpty()) {
                const auto at = first.constFind(key);
                if (at != first.cend()) {
                    // The earlier place may be in the same input, so repeats within one base are
                    // dropped too.
                    dropped += inputs[i] + u':' + QString::number(n) + u": повторяет "_s +
                               inputs[at->input] + u':' + QString::number(at->number) + u'\n';
                    continue;
                }
                // Remembered even when the result is already full, so that a later repeat is not
                // counted in `over` a second time.
                first.insert(key, {i, n});
            }
            if (kept == MaxQuest) {
                // Counting goes on instead of stopping, so that the refusal can name the full
                // total, kept + over.
                ++over;
                continue;
            }
            copyQuestion(store, n, merged, ++kept);
        }
    }
    if (over > 0) {
        report(u"в итоге было бы "_s + QString::number(kept + over) + u" вопросов, больше "_s +
               QString::number(MaxQuest) + u"; ничего не записано"_s);
        return ExitRefused;
    }
    merged.setCount(kept);
    // Done before the list and the base go out, so a refused option leaves nothing written.
    if (const auto refused = readInformation(call, merged))
        return *refused;
    writeOut(dropped);
    BaseOnDisk target(merged);
    return writeBase(target, out) ? ExitOk : ExitFailed;
}

// Gathers the numbers of the ready questions, cuts them into runs of `size` and writes each run as
// a base numbered from 1.
int runSplit(const Invocation& call)
{
    const QString in = call.args[0];
    const QString prefix = call.args[1];
    bool ok = false;
    const int size = call.args[2].toInt(&ok);
    if (!ok || size < 1 || size > MaxQuest)
        return call.usage(u"число вопросов в базе должно быть от 1 до "_s +
                          QString::number(MaxQuest));
    BaseOnDisk source(processStore());
    if (!loadWhole(source, in))
        return ExitFailed;
    const QuestionStore& store = source.store();
    std::vector<int> numbers;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (store.isReady(n))
            numbers.push_back(n);
    }
    // Rounded up: 25 questions by 10 give (25 + 9) / 10 = 3 parts. With no ready questions there
    // are no parts, and the command succeeds without writing any.
    const int parts = int((numbers.size() + std::size_t(size) - 1) / std::size_t(size));
    // Numbered to the same width, so that the parts sort in their order.
    const int width = int(QString::number(parts).size());
    const QString suffix = QFileInfo(in).suffix();
    auto part = std::make_unique<BaseOnDisk>();
    QString written;
    for (int p = 0; p < parts; ++p) {
        QuestionStore& target = part->store();
        // One store serves all parts; without this a shorter last part would keep questions of the
        // one before.
        target.freeAll();
        target.BaseInformation = store.BaseInformation;
        int at = 0;
        for (std::size_t i = std::size_t(p) * std::size_t(size); i < numbers.size() && at < size;
             ++i)
            copyQuestion(store, numbers[i], target, ++at);
        target.setCount(at);
        // Only the number goes through arg(), so a "%1" in the prefix stays as typed.
        const QString path = prefix + QStringLiteral("%1").arg(p + 1, width, 10, QChar(u'0')) +
                             (suffix.isEmpty() ? QString() : u'.' + suffix);
        // Parts written before a failure stay on disk, so they are listed before the error is
        // reported.
        if (const auto failure = part->write(path)) {
            writeOut(written);
            reportFile(shownOutput(path), *failure);
            return ExitFailed;
        }
        written += path + u": "_s + QString::number(at) + u'\n';
    }
    writeOut(written);
    return ExitOk;
}

} // namespace qb::tool
