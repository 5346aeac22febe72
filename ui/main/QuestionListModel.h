#pragma once

#include <QAbstractListModel>

#include <vector>

namespace qb::ui {

// The entries of the question list, "Вопрос №" and the number, made when a row
// is shown rather than stored: a full base lists 30000 of them, and the list is
// refilled after every load.
class QuestionListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // "Вопрос №", the text before the number of every entry.
    static const QString& prefix();

    // The entry of every number, in this order.
    void setNumbers(std::vector<qint16> numbers);
    // The row of number n, or -1 when it has none.
    int rowOf(int n) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    std::vector<qint16> m_numbers;
};

} // namespace qb::ui
