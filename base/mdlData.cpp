/*
 * Keeps the records of one question base in parallel arrays indexed by question number. The arrays
 * are sized to MaxQuest + 1 on construction, and the methods then index them without a bounds
 * check. Element 0 of the texts carries the count as text, read back through leadingNumber;
 * filling or freeing a single number leaves it alone, so the caller has to set it.
 */
#include "mdlData.h"

#include "Memory.h"

#include <cmath>
#include <limits>

namespace qb {

QuestionStore::QuestionStore()
{
    // A store is 3.6 MB of empty texts: its pages are mapped in one go.
    QuestText.reserve(MaxQuest + 1);
    prefaultPages(QuestText.data(), QuestText.capacity() * sizeof(QString));
    // The reserved capacity covers this size, so the texts are built in the buffer prepared above,
    // without a reallocation.
    QuestText.resize(MaxQuest + 1);
    QuestVersions.reserve(MaxQuest + 1);
    prefaultPages(QuestVersions.data(), QuestVersions.capacity() * sizeof(QuestVersions[0]));
    QuestVersions.resize(MaxQuest + 1);
    QuestReady.assign(MaxQuest + 1, 0);
}

QuestionRecords::QuestionRecords()
    : texts(MaxQuest + 1), versions(MaxQuest + 1), ready(MaxQuest + 1, 0)
{
    texts[0] = QStringLiteral("0");
}

int QuestionStore::count() const
{
    const double n = leadingNumber(QuestText[0]);
    // Converting a double outside int's range is undefined, so such counts are clamped first. A
    // fraction is cut: "12.7" gives 12.
    if (n >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

void QuestionStore::freeQuest(int n)
{
    QuestReady[n] = 0;
    QuestText[n].clear();
    for (QString& answer : QuestVersions[n])
        answer.clear();
}

void QuestionStore::freeAll()
{
    freeAbove(0);
    setCount(0);
}

void QuestionStore::freeAbove(int n)
{
    // Most numbers of a store are free: those are looked at, not written.
    auto isFree = [this](int m) {
        if (QuestReady[m] || !QuestText[m].isNull())
            return false;
        for (const QString& answer : QuestVersions[m]) {
            if (!answer.isNull())
                return false;
        }
        return true;
    };
    for (int m = MaxQuest; m > n; --m) {
        if (!isFree(m))
            freeQuest(m);
    }
}

void QuestionStore::clearInformation()
{
    for (QString& field : BaseInformation)
        field.clear();
}

QuestionRecord QuestionStore::record(int n) const
{
    return {QuestText[n], QuestVersions[n], QuestReady[n] != 0};
}

void QuestionStore::setRecord(int n, const QuestionRecord& record)
{
    QuestText[n] = record.text;
    QuestVersions[n] = record.versions;
    QuestReady[n] = record.ready ? 1 : 0;
}

void QuestionStore::swapRecords(QuestionRecords& other)
{
    // The count travels along as element 0 of the texts. A second call with the same argument
    // undoes the first.
    QuestText.swap(other.texts);
    QuestVersions.swap(other.versions);
    QuestReady.swap(other.ready);
}

bool QuestionStore::informationEmpty() const
{
    for (int field = Author; field <= Site; ++field) {
        if (!BaseInformation[std::size_t(field)].isEmpty())
            return false;
    }
    return true;
}

int QuestionStore::lowestFree() const
{
    for (int n = 1; n < MaxQuest; ++n) {
        if (!QuestReady[n])
            return n;
    }
    // Number MaxQuest itself is not looked at, so this result alone does not tell whether it is
    // free; isReady does.
    return MaxQuest;
}

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i].unicode() >= u'0' && text[i].unicode() <= u'9')
        ++i;
    qsizetype digits = i - digitsStart;
    if (i < n && text[i] == u'.') {
        qsizetype j = i + 1;
        while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9')
            ++j;
        // In "-3.5min" i is 2 at the point and j stops at 4, which adds 4 - 2 - 1 = 1 digit, and
        // "-3.5" is taken. For "." the sum stays 0 and i does not move.
        digits += j - i - 1;
        if (digits > 0)
            i = j;
    }
    // No exponent: "1e39" typed as an interval is 1 minute, not a float overflow.
    if (digits == 0)
        return 0;
    bool ok = false;
    const double value = QStringView(text).mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace qb
