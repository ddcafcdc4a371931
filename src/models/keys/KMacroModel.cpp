/*
 * Shows a KMacroList as a flat Qt list model, one row per event, with a role for each event field
 * and one for its change flag. data() and setData() read and write the list's events. Rows are
 * added and removed only by the list itself, whose signals the model follows, so insertRows() and
 * removeRows() refuse. A flagsChanged from the list becomes a dataChanged for ChangeRole over the
 * same rows.
 */
#include "models/keys/KMacroModel.h"

#include "models/keys/KMacroList.h"

KMacroModel::KMacroModel(QObject* parent)
    : ListSignalModel(parent)
{
}

bool KMacroModel::isRow(const QModelIndex& index) const
{
    // A row needs a list, a top-level valid index and a row number below the list's size.
    return index.isValid() && !index.parent().isValid() && m_macroList && index.row() < m_macroList->size();
}

int KMacroModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_macroList)
        return 0;
    return m_macroList->size();
}

QVariant KMacroModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index))
        return QVariant();
    // A copy of the event is taken, so that later list changes do not affect the value being
    // returned.
    const KMacroItem event = m_macroList->items().at(index.row());
    switch (role) {
    case TypeRole: return event.type;
    case IsUpRole: return event.isUp;
    case Value1Role: return event.value1;
    case Value2Role: return event.value2;
    case TextRole: return event.text;
    case ChangeRole: return m_macroList->changeFlags().at(index.row());
    default: return QVariant();
    }
}

bool KMacroModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isRow(index))
        return false;
    KMacroItem event = m_macroList->items().at(index.row());
    switch (role) {
    case TypeRole: event.type = value.toInt(); break;
    case IsUpRole: event.isUp = value.toBool(); break;
    case Value1Role: event.value1 = value.toInt(); break;
    case Value2Role: event.value2 = value.toInt(); break;
    case TextRole: event.text = value.toString(); break;
    default: return false;
    }
    // Writing the value an event already has returns false, without a signal and without marking
    // the event changed.
    if (event == m_macroList->items().at(index.row()))
        return false;
    // Read before setItem() sets the flag; ChangeRole is announced only when the flag goes from
    // false to true.
    const bool wasChanged = m_macroList->changeFlags().at(index.row());
    m_macroList->setItem(index.row(), event);
    // An edited event counts as changed; its flag is shown as well.
    QVector<int> roles{role};
    if (!wasChanged)
        roles << ChangeRole;
    emit dataChanged(index, index, roles);
    return true;
}

bool KMacroModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // Refused: events are inserted through KMacroList, whose signals update the rows.
    return false;
}

bool KMacroModel::removeRows(int row, int count, const QModelIndex& parent)
{
    return false;
}

Qt::ItemFlags KMacroModel::flags(const QModelIndex& index) const
{
    // Event rows are editable only; no other item flags are given.
    return isRow(index) ? Qt::ItemIsEditable : Qt::NoItemFlags;
}

QHash<int, QByteArray> KMacroModel::roleNames() const
{
    return {{TypeRole, "type"},   {IsUpRole, "isUp"}, {Value1Role, "value1"},
            {Value2Role, "value2"}, {TextRole, "text"}, {ChangeRole, "change"}};
}

void KMacroModel::setMacroList(KMacroList* list)
{
    // The reset brackets the switch, so views drop the old list's rows and count the new one's.
    beginResetModel();
    followList<KMacroList>(m_macroList, list);
    if (list) {
        connect(list, &KMacroList::flagsChanged, this, [this](int first, int last) {
            // A flag change leaves the events as they are, so only ChangeRole is announced for the
            // range.
            emit dataChanged(index(first), index(last), {ChangeRole});
        });
    }
    m_macroList = list;
    endResetModel();
    emit macroListChanged();
}
