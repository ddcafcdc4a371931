/*
 * Shows the entries of an HConfigView as a flat list model: the row count is the view's entry
 * count, and each row's text, isDir and image are read by role from a copy of the view's entries.
 * setConfigView swaps the followed view inside a model reset and turns the view's itemChanged into
 * a dataChanged for that one row.
 */
#include "profiles/HConfigModel.h"

#include "profiles/HConfigView.h"

HConfigModel::HConfigModel(QObject* parent)
    : ListSignalModel(parent)
{
}

int HConfigModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: child indexes have no rows, and without a view the list is empty.
    if (parent.isValid() || !m_configView)
        return 0;
    return m_configView->getItemValue();
}

QVariant HConfigModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_configView)
        return QVariant();
    const QVector<HConfigViewItem> items = m_configView->items();
    // The row is checked against the copy just taken, so an index that has outlived a shorter list
    // yields an empty value.
    if (index.row() < 0 || index.row() >= items.size())
        return QVariant();
    const HConfigViewItem& item = items.at(index.row());
    switch (role) {
    case TextRole: return item.text;
    case IsDirRole: return item.isDir;
    case ImageRole: return item.image;
    default: return QVariant();
    }
}

QHash<int, QByteArray> HConfigModel::roleNames() const
{
    return {{TextRole, "text"}, {IsDirRole, "isDir"}, {ImageRole, "image"}};
}

void HConfigModel::setConfigView(HConfigView* view)
{
    // The reset wraps the swap, so views never mix rows of the old and new lists.
    beginResetModel();
    followList<HConfigView>(m_configView, view);
    if (view) {
        connect(view, &HConfigView::itemChanged, this,
                [this](int row) { emit dataChanged(index(row), index(row), {TextRole, IsDirRole, ImageRole}); });
    }
    m_configView = view;
    endResetModel();
}
