// Probable names among unknown words: what telling them from misspellings
// costs. On hand-written quiz questions full of names (with planted typos) and
// on the full sample base with a typo in every 40th question:
// - the look at the spellings one typo away (Speller::lookNearAll) against the
//   spelling pass it joins (the unknown words and the suggestions for all of
//   them, as the check window makes them), ratios in this run;
// - the recall of the planted typos and the names' share of the other
//   unknown words;
// - `qbtool check --spelling` of the quiz base as a file against
//   `hunspell -d ru_RU,en_US -a` over the same texts.
// Run: bench_spelling_names [--reps N]

#include "BenchSupport.h"
#include "SpellingBench.h"

#include "spell/BaseSpelling.h"
#include "spell/Speller.h"

#include "QuizFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>

#include <time.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

// CPU time of this thread: on a machine shared with other builds the work's
// own cost, where wall time is mostly the neighbours'.
double cpuMs(const std::function<void()>& run)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    run();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

// How many distinct words the one-thread cost is measured on.
constexpr qsizetype CpuSample = 150;

struct Pass
{
    double findMs = 0, lookMs = 0, suggestMs = 0, bothMs = 0;
    double lookCpu = 0, suggestCpu = 0;
    qsizetype findings = 0, distinct = 0, names = 0, typosKept = 0, typos = 0;
};

Pass measure(const QuestionStore& store, const QSet<QString>& planted, int threads)
{
    Pass p;
    spell::Speller speller;
    if (!speller.isActive())
        fail(speller.note());
    std::vector<spell::QuestionSpelling> findings;
    p.findMs = elapsedMs([&] { findings = spell::findUnknownWords(store, speller); });
    const QStringList words = spell::distinctWords(findings);
    p.distinct = words.size();
    {
        // The cost on one thread, with the speller's own dictionaries.
        const QStringList sample = words.mid(0, CpuSample);
        spell::Speller one;
        p.lookCpu = cpuMs([&] { one.lookNearAll(sample, 1); });
        p.suggestCpu = cpuMs([&] { one.suggestAll(sample, 1); });
    }
    p.lookMs = elapsedMs([&] { speller.lookNearAll(words, threads); });
    {
        // The check window's fill as it was: suggestions for every unknown word.
        spell::Speller plain;
        p.suggestMs = elapsedMs(
            [&] { plain.suggestAll(words, threads, nullptr, spell::Speller::Helpers::Apart); });
        // And as it is: the looks first, on the same threads.
        spell::Speller fill;
        p.bothMs = elapsedMs([&] {
            fill.lookAndSuggestAll(words, words, threads, nullptr, spell::Speller::Helpers::Apart);
        });
    }
    for (const auto& q : findings) {
        for (const auto& w : q.words) {
            ++p.findings;
            const bool name = speller.kindOf(w.text, w.atSentenceStart) == spell::UnknownKind::Name;
            if (planted.contains(w.text)) {
                ++p.typos;
                p.typosKept += !name;
            } else {
                p.names += name;
            }
        }
    }
    return p;
}

QByteArray pipedText(const QuestionStore& store)
{
    QString out;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        out += u'^' + store.QuestText[n] + u'\n';
        for (const QString& answer : store.QuestVersions[n])
            out += u'^' + answer + u'\n';
    }
    return out.toUtf8();
}

double hunspellMs(const QString& program, const QByteArray& input)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, {u"-d"_s, u"ru_RU,en_US"_s, u"-i"_s, u"UTF-8"_s, u"-a"_s});
    if (!p.waitForStarted())
        fail(u"hunspell does not start"_s);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        fail(u"hunspell failed"_s);
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* shape, const Pass& p)
{
    const double pass = p.findMs + p.suggestMs;
    const double withNames = p.findMs + p.bothMs;
    std::printf("%s: %lld unknown words (%lld distinct)\n", shape, (long long)p.findings,
                (long long)p.distinct);
    std::printf("  unknown words %8.1f ms, suggestions for all %8.1f ms: pass %8.1f ms\n", p.findMs,
                p.suggestMs, pass);
    std::printf("  the same pass telling names apart too %8.1f ms: adds x%.3f (goal <= 0.10)%s\n",
                withNames, withNames / pass - 1, withNames / pass - 1 <= 0.10 ? "" : "  MISSED");
    std::printf("  (the looks alone, on their own threads: %.1f ms)\n", p.lookMs);
    std::printf("  CPU on one thread, %lld words: looks %.1f ms, suggestions %.1f ms: "
                "x%.3f (goal <= 0.10)%s\n",
                (long long)std::min(p.distinct, CpuSample), p.lookCpu, p.suggestCpu,
                p.lookCpu / p.suggestCpu, p.lookCpu / p.suggestCpu <= 0.10 ? "" : "  MISSED");
    if (p.typos > 0)
        std::printf("  planted typos kept as misspellings: %lld of %lld (recall %.1f%%)\n",
                    (long long)p.typosKept, (long long)p.typos,
                    100.0 * double(p.typosKept) / double(p.typos));
    const qsizetype others = p.findings - p.typos;
    std::printf("  other unknown words taken for names: %lld of %lld (%.1f%%)\n",
                (long long)p.names, (long long)others,
                others ? 100.0 * double(p.names) / double(others) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = repsArgument(1);
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const auto fixture = testing::loadQuizFixture(QStringLiteral(QUIZ_FIXTURE));
    std::printf("telling names from misspellings, %d thread(s), best of %d\n", threads, reps);

    auto quiz = std::make_unique<QuestionStore>();
    testing::fillWithFixture(*quiz, fixture, int(fixture.questions.size()));
    auto sample = std::make_unique<QuestionStore>();
    fillSampleBase(*sample, MaxQuest, 1);
    addTypos(*sample);
    for (const auto& [shape, store, planted] :
         {std::tuple{"quiz questions full of names", quiz.get(), fixture.typos},
          std::tuple{"full sample base with typos", sample.get(), QSet<QString>()}}) {
        Pass best;
        for (int r = 0; r < reps; ++r) {
            const Pass p = measure(*store, planted, threads);
            if (r == 0 || p.suggestMs + p.bothMs < best.suggestMs + best.bothMs)
                best = p;
        }
        report(shape, best);
    }

    const QString hunspell = QStandardPaths::findExecutable(u"hunspell"_s);
    if (hunspell.isEmpty())
        fail(u"no hunspell program (package hunspell)"_s);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"quiz.qb0"_s);
    writeStore(file, *quiz, 1);
    double spellingMs = 1e300, namesMs = 1e300, theirsMs = 1e300;
    for (int r = 0; r < reps; ++r) {
        spellingMs = std::min(
            spellingMs, toolMs(QStringLiteral(QBTOOL_PATH), {u"check"_s, u"--spelling"_s, file}));
        namesMs = std::min(namesMs,
                           toolMs(QStringLiteral(QBTOOL_PATH), {u"check"_s, u"--names"_s, file}));
        theirsMs = std::min(theirsMs, hunspellMs(hunspell, pipedText(*quiz)));
    }
    std::printf("quiz base as a file:\n");
    std::printf("  qbtool check --spelling %8.1f ms   hunspell -d ru_RU,en_US -a %8.1f ms   "
                "x%.3f (goal <= 0.5)\n",
                spellingMs, theirsMs, spellingMs / theirsMs);
    std::printf("  qbtool check --names    %8.1f ms   x%.3f\n", namesMs, namesMs / theirsMs);
    return 0;
}
