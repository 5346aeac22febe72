/*
 * Serves list entries from a vector of numbers, composing an entry's text only when a view asks
 * for it. setNumbers replaces the vector inside a model reset, while removeRows cuts out a range.
 * rowOf uses a binary search, so the numbers must be supplied in ascending order.
 */
#include "QuestionListModel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb::ui {

const QString& QuestionListModel::prefix()
{
    static const QString text = u"Вопрос №"_s;
    return text;
}

void QuestionListModel::setNumbers(std::vector<qint16> numbers)
{
    beginResetModel();
    m_numbers = std::move(numbers);
    endResetModel();
}

int QuestionListModel::rowOf(int n) const
{
    // Entries are in number order.
    const auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), n);
    // With 1, 2, 5 stored, 5 gives row 2; 3 stops at the 5 and gives -1.
    return it != m_numbers.end() && *it == n ? int(it - m_numbers.begin()) : -1;
}

int QuestionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_numbers.size());
}

QVariant QuestionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_numbers.size()) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return QString(prefix() + QString::number(m_numbers[std::size_t(index.row())]));
}

bool QuestionListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_numbers.size()))
        return false;
    // The begin and end calls must bracket the erase so attached views keep their rows in step.
    beginRemoveRows(parent, row, row + count - 1);
    m_numbers.erase(m_numbers.begin() + row, m_numbers.begin() + row + count);
    endRemoveRows();
    return true;
}

} // namespace qb::ui
