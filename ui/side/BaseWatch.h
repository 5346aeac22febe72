#pragma once

#include "check/Collection.h"
#include "check/FoldedQuestions.h"

#include <QObject>

#include <utility>
#include <vector>

namespace qb {
class QuestionStore;
} // namespace qb

namespace qb::ui {

// Tells the windows that stay open beside the main window (find, check) when
// the base changed or closed, and keeps the folded copy of its questions they
// and the question dialog search, refolding only what changed.
class BaseWatch : public QObject
{
    Q_OBJECT
public:
    explicit BaseWatch(QuestionStore& store);

    // The host, after anything that may have changed the questions or the
    // information record, or opened another base.
    void tellChanged();
    // The same when only the questions `numbers` (ascending) may have changed,
    // with the information record: the rest is not compared again.
    void tellChanged(const std::vector<int>& numbers);
    // The host, when no base is open any more.
    void tellClosed();
    bool baseOpen() const { return m_open; }

    // The questions as the store holds them now: after a change was told, what
    // changed is refolded (the rest costs a comparison of each text); without
    // one, the copy as it is, at no cost (a find runs this at every key).
    const check::FoldedQuestions& folded();
    // The copy as the last folded() left it, whatever the store holds now.
    const check::FoldedQuestions& lastFolded() const { return m_folded; }
    // Folded slots made elsewhere for texts the store is about to hold.
    void offerFolded(check::FoldedQuestions::Part part) { m_folded.offer(std::move(part)); }
    // Goes up whenever the folded copy or the information record took a change.
    int generation();
    // The numbers whose questions changed since `generation` (ascending) into
    // `numbers`; false when that is not known (too long ago, another base).
    bool changedSince(int generation, std::vector<int>& numbers);

    // The other bases of the open base's folder; the host tells it which folder.
    check::Collection& collection() { return m_collection; }

signals:
    void changed();
    void closed();

private:
    void bringUpToDate();

    QuestionStore& m_store;
    check::FoldedQuestions m_folded;
    std::array<QString, 7> m_information;
    bool m_stale = true;             // a change was told since the last look at the store
    std::vector<int> m_staleNumbers; // the questions told of, when not all of them
    bool m_staleAll = true;
    // The numbers each generation changed, from m_logStart on.
    std::vector<std::pair<int, std::vector<int>>> m_log;
    std::size_t m_logged = 0; // numbers in the log
    int m_logStart = 0;
    bool m_open = true;
    int m_generation = 0;
    check::Collection m_collection;
};

} // namespace qb::ui
