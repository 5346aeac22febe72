// Spelling of a full base: the pass that finds unknown words and the one that
// adds suggestions, against Debian's hunspell on the same text: `hunspell -l`
// (lists unknown words) and `hunspell -a` (suggests for each of them). Once on
// the sample base as it is, once with a typo in every 40th question; and the
// whole `qbtool check --spelling` of that base as a file, against the same
// `hunspell -a`.
// Run: bench_spelling [--reps N]

#include "BenchSupport.h"
#include "SpellingBench.h"

#include "base/Parallel.h"
#include "spell/BaseSpelling.h"
#include "spell/Speller.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Questions = MaxQuest;

// Every text of the base, a line each; `pipePrefix` guards lines in the pipe
// mode of `hunspell -a`, where a leading character can be a command.
QByteArray baseText(const QuestionStore& store, bool pipePrefix)
{
    QString out;
    for (int n = 1; n <= Questions; ++n) {
        if (!store.isReady(n))
            continue;
        auto line = [&](const QString& text) {
            if (pipePrefix)
                out += u'^';
            out += text + u'\n';
        };
        line(store.QuestText[n]);
        for (const QString& answer : store.QuestVersions[n])
            line(answer);
    }
    return out.toUtf8();
}

double hunspellMs(const QString& program, const QStringList& args, const QByteArray& input,
                  qsizetype* lines)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForStarted())
        bench::fail(u"hunspell does not start"_s);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        bench::fail(u"hunspell failed: "_s + QString::fromUtf8(p.readAllStandardError()));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray output = p.readAllStandardOutput();
    *lines = output.count('\n');
    return ms;
}

struct Ours
{
    double findMs = 0;
    double allMs = 0;
    qsizetype findings = 0;
    qsizetype distinct = 0;
};

Ours ourPass(const QuestionStore& store, int threads)
{
    Ours r;
    QElapsedTimer timer;
    timer.start();
    spell::Speller speller;
    if (!speller.isActive())
        bench::fail(speller.note());
    const auto findings = spell::findUnknownWords(store, speller);
    r.findMs = double(timer.nsecsElapsed()) / 1e6;
    const QStringList words = spell::distinctWords(findings);
    speller.suggestAll(words, threads);
    r.allMs = double(timer.nsecsElapsed()) / 1e6;
    for (const auto& f : findings)
        r.findings += f.words.size();
    r.distinct = words.size();
    return r;
}

double qbtoolMs(const QStringList& args)
{
    return bench::toolMs(QStringLiteral(QBTOOL_PATH), args);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = bench::repsArgument(1);
    const QString hunspell = QStandardPaths::findExecutable(u"hunspell"_s);
    if (hunspell.isEmpty())
        bench::fail(u"no hunspell program (package hunspell)"_s);
    const int threads = qb::workerCount(8);

    std::printf("spelling of a %d-question base, %d thread(s) for suggestions, best of %d\n",
                Questions, threads, reps);
    for (const bool typos : {false, true}) {
        auto store = std::make_unique<QuestionStore>();
        fillSampleBase(*store, Questions, 1);
        if (typos)
            addTypos(*store);
        const QByteArray plain = baseText(*store, false);
        const QByteArray piped = baseText(*store, true);

        Ours best{1e300, 1e300, 0, 0};
        double listMs = 1e300;
        double suggestMs = 1e300;
        qsizetype listed = 0;
        qsizetype answered = 0;
        for (int r = 0; r < reps; ++r) {
            const Ours ours = ourPass(*store, threads);
            best.findMs = std::min(best.findMs, ours.findMs);
            best.allMs = std::min(best.allMs, ours.allMs);
            best.findings = ours.findings;
            best.distinct = ours.distinct;
            listMs = std::min(
                listMs, hunspellMs(hunspell, {u"-d"_s, u"ru_RU"_s, u"-i"_s, u"UTF-8"_s, u"-l"_s},
                                   plain, &listed));
            suggestMs = std::min(
                suggestMs, hunspellMs(hunspell, {u"-d"_s, u"ru_RU"_s, u"-i"_s, u"UTF-8"_s, u"-a"_s},
                                      piped, &answered));
        }
        std::printf(
            "%s: %lld unknown words in questions (%lld distinct); hunspell -l listed %lld\n",
            typos ? "with a typo in every 40th question" : "sample base as it is",
            (long long)best.findings, (long long)best.distinct, (long long)listed);
        std::printf("  unknown words:     ours %8.1f ms   hunspell -l %8.1f ms   x%.3f (goal 1)\n",
                    best.findMs, listMs, best.findMs / listMs);
        std::printf(
            "  with suggestions:  ours %8.1f ms   hunspell -a %8.1f ms   x%.3f (goal 0.5)\n",
            best.allMs, suggestMs, best.allMs / suggestMs);
        if (!typos)
            continue;
        // The command as users run it: loading, every check, spelling, output.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"typos.qb0"_s);
        writeStore(file, *store, 1);
        double toolMs = 1e300;
        double plainMs = 1e300;
        for (int r = 0; r < reps; ++r) {
            toolMs = std::min(toolMs, qbtoolMs({u"check"_s, u"--spelling"_s, file}));
            plainMs = std::min(plainMs, qbtoolMs({u"check"_s, file}));
        }
        std::printf(
            "  qbtool check --spelling %8.1f ms   hunspell -a %8.1f ms   x%.3f (goal 0.5)\n",
            toolMs, suggestMs, toolMs / suggestMs);
        std::printf("  qbtool check alone      %8.1f ms   spelling adds x%.2f\n", plainMs,
                    toolMs / plainMs);
    }
    std::printf("peak memory %.0f MB\n", double(bench::procStatus("VmHWM")) / 1e6);
    return 0;
}
