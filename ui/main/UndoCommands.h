#pragma once

// The changes to the base the main window can undo. Each is recorded as it is
// made (the window changes the store as it always did, then hands the change
// over), so the first redo, the push onto the stack, does nothing.

#include "base/mdlData.h"

#include <QUndoCommand>

#include <array>
#include <vector>

namespace qb::ui {

// What follows an undone or redone change in the window.
class UndoView
{
public:
    // The question list refilled from the store, `number` (or the next held
    // one) selected and shown.
    virtual void questionsChanged(qint16 number) = 0;
    // The panel's information rows shown again from the store.
    virtual void informationChanged() = 0;
    // The texts of the questions `numbers` (ascending) changed in place: the
    // list is as it was, the question shown is shown again.
    virtual void textsChanged(const std::vector<int>& numbers) = 0;

protected:
    ~UndoView() = default;
};

// A recorded change: skips the redo that pushing it runs.
class RecordedChange : public QUndoCommand
{
public:
    explicit RecordedChange(const QString& text) : QUndoCommand(text) {}
    void undo() final;
    void redo() final;
    // Takes the state after the change from the store.
    virtual void finish() {}
    // The change left everything as it was.
    virtual bool isEmpty() const { return false; }

protected:
    virtual void restoreBefore() = 0;
    virtual void restoreAfter() = 0;

private:
    bool m_made = true; // the change is in the store already
};

// Add, Edit or Delete of one number. Made before the change, finished after it.
class QuestionChange : public RecordedChange
{
public:
    QuestionChange(QuestionStore& store, UndoView& view, int number, const QString& text);
    void finish() override;
    bool isEmpty() const override;

private:
    void restoreBefore() override { restore(m_before, m_countBefore); }
    void restoreAfter() override { restore(m_after, m_countAfter); }
    void restore(const QuestionRecord& record, const QString& count);

    QuestionStore& m_store;
    UndoView& m_view;
    int m_number;
    QuestionRecord m_before, m_after;
    QString m_countBefore, m_countAfter; // as stored: element 0's very text
};

// Delete all: holds the records the store does not (first the ones deleted).
class AllQuestionsChange : public RecordedChange
{
public:
    AllQuestionsChange(QuestionStore& store, UndoView& view, QuestionRecords&& deleted,
                       qint16 selected, const QString& text);

private:
    void restoreBefore() override { swap(); }
    void restoreAfter() override { swap(); }
    void swap();

    QuestionStore& m_store;
    UndoView& m_view;
    QuestionRecords m_other;
    qint16 m_selected; // the question shown before the change
};

// A replacement in the texts of some questions: each field it changed, before and after.
class TextsChange : public RecordedChange
{
public:
    struct Field
    {
        int number;
        int field; // 0 the text, 1..4 the answers
        QString before, after;
    };
    // `fields` in the order of their numbers, ascending.
    TextsChange(QuestionStore& store, UndoView& view, std::vector<Field> fields,
                const QString& text);

private:
    void restoreBefore() override { restore(true); }
    void restoreAfter() override { restore(false); }
    void restore(bool before);

    QuestionStore& m_store;
    UndoView& m_view;
    std::vector<Field> m_fields;
    std::vector<int> m_numbers;
};

// The information dialog's store: the six fields and whether the base has none.
class InformationChange : public RecordedChange
{
public:
    InformationChange(QuestionStore& store, UndoView& view, bool& zeroInfo, const QString& text);
    void finish() override;
    bool isEmpty() const override;

private:
    using Fields = std::array<QString, 7>;
    void restoreBefore() override { restore(m_before, m_zeroBefore); }
    void restoreAfter() override { restore(m_after, m_zeroAfter); }
    void restore(const Fields& fields, bool zero);

    QuestionStore& m_store;
    UndoView& m_view;
    bool& m_zeroInfo;
    Fields m_before, m_after;
    bool m_zeroBefore, m_zeroAfter = false;
};

} // namespace qb::ui
