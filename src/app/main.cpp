#include "app/CommandLine.h"
#include "app/FontConfigWarmUp.h"
#include "app/HeapRelease.h"
#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/LogHandler.h"
#include "app/SceneGraphBackend.h"
#include "app/SessionBusWarmUp.h"
#include "app/StartSpeedups.h"
#include "platform/instance/QtSingleApplication.h"
#include "platform/crash/BreakpadHandler.h"
#include "platform/crash/QBreakpadHttpUploader.h"
#include "online/BoundedNetworkManager.h"
#include "devices/SimulatedModels.h"
#include "sim/SimulationControl.h"
#include "sim/SimulationSetup.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>
#include <optional>

namespace {

// The single-instance key and the message a second start hands to the first.
const QString kInstanceKey = QStringLiteral("Corvane_1.2.1");
constexpr int kMessageTimeoutMs = 2000;

} // namespace

int main(int argc, char* argv[])
{
    // Each start-up speedup can be turned off (CORVANE_PLAIN_START, docs/startup.md).
    using StartSpeedups::Speedup;
    // Before any thread exists: the program's few threads share two allocation arenas.
    const bool heapRelease = StartSpeedups::on(Speedup::HeapRelease);
    if (heapRelease)
        HeapRelease::limitArenas();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QTextStream(stderr) << "Corvane: no graphical session found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n";
        return 1;
    }
    // What start-up will take from the main arena, present in one step (see HeapRelease).
    if (heapRelease)
        HeapRelease::reserveStartHeap();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine switches = CommandLine::parse(arguments);
    if (switches.log)
        installLogHandler();
    for (const QString& line : switches.ignored)
        qWarning().noquote() << line;
    const QString plainStart = StartSpeedups::describe(qEnvironmentVariable("CORVANE_PLAIN_START"));
    if (!plainStart.isEmpty())
        qInfo().noquote() << plainStart;
    if (switches.hasScale)
        KAppCommon::instance()->setScale(switches.scale);

    // The font configuration, read while the application object connects to the display (waited for before the
    // interface font is looked up, in the manager's set-up).
    std::optional<FontConfigWarmUp> fontConfig;
    if (StartSpeedups::on(Speedup::FontConfigWarmUp))
        fontConfig.emplace();
    auto app = std::make_unique<QtSingleApplication>(kInstanceKey, argc, argv);
    if (app->isRunning()) {
        // The running copy shows its window; whether it answered in time changes nothing here.
        app->sendMessage(kInstanceKey, kMessageTimeoutMs);
        return 0;
    }

    // The session bus, which the accessibility bridge asks while the window is made, connected meanwhile (it is
    // waited for before the application object goes).
    std::optional<SessionBusWarmUp> sessionBus;
    if (StartSpeedups::on(Speedup::SessionBusWarmUp))
        sessionBus.emplace(QGuiApplication::platformName());

    // The program's folders (settings, profiles, macros, logs, dumps) are named after the program, whatever its
    // file is called (a package may name it otherwise): named before anything asks for one. Qt's own name, taken
    // from the file, once put the settings read at start in another folder than the set-up's.
    QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
    BreakpadHandler::installForProgram();
    // Dumps, were they ever sent, go through the network every client uses.
    QBreakpadHttpUploader::setNetworkFactory(BoundedNetworkManager::make);
    if (StartSpeedups::on(Speedup::SceneGraphBackend))
        SceneGraphBackend::choose();
    // The window's documents are read on the QML engine's loader thread while the rest of the program starts.
    if (StartSpeedups::on(Speedup::WindowPreload))
        KAppManager::preloadWindow();
    KAppCommon::instance()->autoScale(false);
    KAppManager* manager = KAppManager::instance();
    QObject::connect(app.get(), &QtSingleApplication::messageReceived, manager, &KAppManager::messageReceived);

    // CORVANE_SIMULATE: simulated devices on the bus in place of real ones, to try the program without hardware.
    // A tester plugs and unplugs them while the program runs (corvane-sim).
    std::unique_ptr<SimulationControl> simulationControl;
    if (setupSimulationFromEnvironment()) {
        useSimulatedModels(simulatedProductIds());
        simulationControl = std::make_unique<SimulationControl>();
        QString why;
        if (!simulationControl->listen(&why))
            qWarning().noquote() << "[Warning] simulation: corvane-sim cannot reach this run:" << why;
        QObject::connect(simulationControl.get(), &SimulationControl::devicePlugged, manager,
                         [] { useSimulatedModels(simulatedProductIds()); });
    }

    if (fontConfig)
        fontConfig->wait();
    int exitCode = 1;
    if (manager->init() && manager->start())
        exitCode = app->exec();
    // Devices, device work, the QML engine and the UI manager go while the application object still exists.
    manager->shutdown();
    return exitCode;
}
