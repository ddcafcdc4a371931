#pragma once

#include "online/FolderSwap.h"

#include <QList>
#include <QObject>
#include <QPointer>

class HHttpDownload;
class KConfigFileController;
class KUpdater;
class KDeviceController;
class UIManager;

// The application manager: runs the start of the program after the single-instance check (init, then start)
// and is afterwards the way from any subsystem to the UI manager and the profile controller
// (KAppManager::instance()->getUIManager()->...). shutdown() ends it in order before the application object
// goes: the window's objects stop signalling into it, device work drained, devices deleted, the QML engine,
// then the UI manager. When the window system goes away (Qt's X layer then ends the process with exit(1)),
// the program ends with it: the devices are closed the same way and the process ends there, without running
// the QML engine's teardown or the destructors of the objects the window still watches.
//
// Threads: GUI thread; instance() and the getters from any thread.
class KAppManager : public QObject
{
    Q_OBJECT
public:
    static KAppManager* instance();

    // Registers the program's QML types and starts reading the main window's documents on the QML engine's loader
    // thread while the rest of the start goes on (UIManager::preloadWindow). Before init(), once the application
    // object exists.
    static void preloadWindow();
    // Program identity, the profile controller, the UI manager with the QML engine and the context
    // properties. True also when called again.
    bool init();
    // Language and main window; once the window has shown its first frame (or a second has passed), the tray icon,
    // device detection and the online check, then startFinished. False before init.
    bool start();
    // Whether the work that follows the first frame has run since the last start.
    bool isStartFinished() const { return m_startFinished; }
    // The ordered end; safe to call more than once.
    void shutdown();

    // Null before init().
    UIManager* getUIManager() const { return m_uiManager; }
    KConfigFileController* getConfigFileController() const { return m_configFileController; }
    KUpdater* getUpdater() const { return m_updater; }
    HHttpDownload* getHttpDownload() const { return m_httpDownload; }

    // The context properties init adds to the UI manager's, in order.
    static QStringList contextPropertyNames();

signals:
    // The work that follows the window's first frame has run: the tray icon is set up, the devices present were
    // looked for and the one found opened (or its open failed).
    void startFinished();

public slots:
    // A second start of the program asked for the window.
    void messageReceived(QString message);

private:
    // The QML types of the tools the pages make (the models' types are the UI manager's), registered once.
    static void registerTypes();
    KAppManager();
    ~KAppManager() override;

    void loadApplicationFont();
    // What start() leaves until the first frame is shown: the tray icon, the devices, the online check.
    void startWorkAfterFirstFrame();
    // Blocks the signals of every object the window's documents see (the context properties and their
    // children but the executors and timers that carry device results), so that nothing the shutdown does
    // signals into the window; returns the objects blocked.
    QList<QPointer<QObject>> detachWindow();
    // When the window system goes away while the program is up (Qt's X layer warns, then calls exit), and
    // for any other exit() meanwhile (registered with atexit): the devices are closed and the process ends
    // there, with the status Qt gives.
    static void endWithSession();
    // The program's message handler in front of the one installed before: it sees Qt's warning that the
    // connection to the X server broke.
    static void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static QtMessageHandler s_previousMessageHandler;

    bool m_initialised = false;
    bool m_startFinished = false;
    // What became of a cloud restore the last run left unfinished; the user is told once the window shows.
    FolderSwap::Recovery m_restoreLeftAtExit = FolderSwap::Recovery::None;
    UIManager* m_uiManager = nullptr;
    KDeviceController* m_deviceController = nullptr;
    KConfigFileController* m_configFileController = nullptr;
    KUpdater* m_updater = nullptr;
    HHttpDownload* m_httpDownload = nullptr;
};
