#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

// Where a simulated run listens for the tester's plug and unplug requests (SimulationControl, corvane-sim): the
// user's runtime folder, else the temporary folder with the user's id in the name.
inline QString simulationSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/corvane-sim");
    return QDir::tempPath() + QStringLiteral("/corvane-sim-%1").arg(::getuid());
}
