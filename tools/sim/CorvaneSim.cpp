// corvane-sim: plugs and unplugs simulated devices of a running simulated Corvane (CORVANE_SIMULATE), for testers.
//
//   corvane-sim plug EDRIS     corvane-sim unplug EDRIS     corvane-sim list
//
// Exit status: 0 when the program did it, 1 when it refused (its reason is printed), 2 when no simulated run
// listens or the request is malformed.

#include "sim/SimulationSocket.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

namespace {
constexpr int kWaitMs = 10000;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    const bool list = args.size() == 1 && args.first() == QLatin1String("list");
    const bool plugging = args.size() == 2 && (args.first() == QLatin1String("plug") || args.first() == QLatin1String("unplug"));
    if (!list && !plugging) {
        err << "usage: corvane-sim plug TYPE | unplug TYPE | list\n";
        return 2;
    }
    QLocalSocket socket;
    socket.connectToServer(simulationSocketPath());
    if (!socket.waitForConnected(kWaitMs)) {
        err << "corvane-sim: no simulated Corvane listens on " << simulationSocketPath() << " ("
            << socket.errorString() << ")\n";
        return 2;
    }
    socket.write(args.join(QLatin1Char(' ')).toUtf8() + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs)) {
            err << "corvane-sim: the program did not answer\n";
            return 2;
        }
    }
    const QString answer = QString::fromUtf8(socket.readLine()).trimmed();
    if (answer.startsWith(QLatin1String("ok"))) {
        const QString rest = answer.mid(2).trimmed();
        if (!rest.isEmpty())
            out << rest << '\n';
        return 0;
    }
    err << "corvane-sim: " << answer.mid(answer.startsWith(QLatin1String("error ")) ? 6 : 0) << '\n';
    return 1;
}
