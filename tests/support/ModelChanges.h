#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>

// What a list model told its views while this lives, in order, as one line: "reset", "+N" (rows inserted at N),
// "-N" (rows removed from N) and "~N" (row N changed in place), separated by spaces. Lives on the model's thread.
class ModelChanges : public QObject
{
public:
    explicit ModelChanges(QAbstractItemModel* model)
    {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_seen << "reset"; });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first) { m_seen << "+" + QString::number(first); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first) { m_seen << "-" + QString::number(first); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first) { m_seen << "~" + QString::number(first.row()); });
    }

    QString text() const { return m_seen.join(' '); }

private:
    QStringList m_seen;
};
