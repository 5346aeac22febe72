#pragma once

#include <QAbstractListModel>
#include <QListView>

#include <functional>

namespace qb::ui {

// A list of `count` entries whose texts are made when a row is shown: the find
// and check windows list up to tens of thousands of them.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using Text = std::function<QString(int row)>;

    explicit EntryListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // New entries: `count` rows whose texts `text` makes.
    void reset(int count, Text text)
    {
        beginResetModel();
        m_count = count;
        m_text = std::move(text);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_count;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= m_count ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole &&
             role != Qt::ToolTipRole)) // the whole entry where the list cuts it
            return {};
        return m_text(index.row());
    }

private:
    int m_count = 0;
    Text m_text;
};

// A list of such entries, one chosen at a time, that would like `preferred`
// but shrinks to its minimum where windows stand one above the other on a
// short screen.
class EntryListView : public QListView
{
public:
    EntryListView(const QSize& preferred, QWidget* parent)
        : QListView(parent), m_preferred(preferred)
    {
        setUniformItemSizes(true);
        // One line an entry, cut at the window's edge: long texts do not widen the list.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setMinimumSize(preferred.width(), 100);
    }
    QSize sizeHint() const override { return m_preferred; }

private:
    QSize m_preferred;
};

} // namespace qb::ui
