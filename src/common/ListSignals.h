#pragma once

#include <QObject>

// Base of the list objects the pages show through a list model (ListSignalModel): the device list, the
// profile list, the macro library and a macro's events. A list announces each change with one of these
// pairs, the first before the change and the second after it.
//
// Threads: GUI thread only, like the lists.
class ListSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void preItemInserted(int index);
    void postItemInserted();
    void preItemDeleted(int index);
    void postItemDeleted();
    void preResetItems();
    void postResetItems();
};
