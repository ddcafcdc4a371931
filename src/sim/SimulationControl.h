#pragma once

// Plugs and unplugs simulated devices while a simulated run goes on (CORVANE_SIMULATE), on the simulated bus or
// through uhid alike, at a tester's request: a local socket (simulationSocketPath(), the user's alone) takes one
// request a line and answers one line.
//
//   plug <TYPE>      plugs a device of that type ("ok" or "error <why>"); one plugged before comes back with
//                    what it held, as a device plugged in again
//   unplug <TYPE>    unplugs it
//   list             "ok" and the types plugged now, blank separated
//
// corvane-sim (tools/sim) sends them from a shell. Threads: GUI thread.

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

class SimulationControl : public QObject
{
    Q_OBJECT
public:
    explicit SimulationControl(QObject* parent = nullptr);
    ~SimulationControl() override;

    // Listens on the socket, taking over one left by a run that ended; false with why when it cannot.
    bool listen(QString* error = nullptr);
    QString socketPath() const;

    // One request as the socket takes it; the answer line without its line end.
    QString handle(const QString& request);

signals:
    // A device of this product id was plugged at a request (the device layer may have to learn its model).
    void devicePlugged(quint16 productId);

private:
    void serve(QLocalSocket* socket);

    QLocalServer m_server;
};
