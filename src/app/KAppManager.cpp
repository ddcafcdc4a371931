#include "online/KNetLogin.h"
#include "online/KNetRegister.h"
#include "online/KNetUpdatePwd.h"
#include "online/KNetForgotSendEmail.h"
#include "online/KNetForgotVerifyCode.h"
#include "online/KNetForgotNewPwd.h"
#include "online/KNetCommon.h"
#include "online/FDownLoadFile.h"
#include "online/FUpLoadFile.h"
#include "app/KAppManager.h"
#include "update/FUpdateGFirmWare.h"
#include "update/HHttpDownload.h"
#include "update/KUpdater.h"

#include "app/KAppCommon.h"
#include "app/FirstExposure.h"
#include "app/FirstFrame.h"
#include "app/WindowBuffer.h"
#include "app/HeapRelease.h"
#include "app/StartSpeedups.h"
#include "app/KAppModel.h"
#include "app/KConfigCommon.h"
#include "app/UIManager.h"
#include "app/MouseModelWindow.h"
#include "platform/instance/EndRequests.h"
#include "models/InterfaceFont.h"
#include "hid/HDeviceManager.h"
#include "hid/HWork.h"
#include "hid/FPairing.h"
#include "hid/KDeviceController.h"
#include "models/device/SysParameterControll.h"
#include "platform/desktop/DesktopMouseSettings.h"
#include "profiles/KConfigFileController.h"

#include <QApplication>
#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtQml>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// How long the quit waits for profile routines still running or queued.
constexpr int kRoutineDrainMs = 15000;
// How long the work after the first frame waits for that frame at most (a window never exposed draws none).
constexpr int kStartWorkAtMostMs = 1000;
// How long after the first frame that work starts: a frame's time at 60 frames a second.
constexpr int kStartWorkAfterFrameMs = 16;
// The status of a process whose window system went away, as Qt's X layer ends it.
constexpr int kSessionEndedStatus = 1;

} // namespace

KAppManager* KAppManager::instance()
{
    static KAppManager manager;
    return &manager;
}

KAppManager::KAppManager()
    : m_deviceController(KDeviceController::instance())
{
    qDebug() << "+KAppManager";
    KAppCommon* common = KAppCommon::instance();
    qDebug() << "[Info] app config path" << common->getAppConfigFolderPath();
    qDebug() << "[Info] mouse config path" << QDir().mkpath(common->getMSConfigFolderPath());
    qDebug() << "[Info] macro config path" << QDir().mkpath(common->getMacroFolderPath());
    KConfigCommon::applyNetworkSettings(common->getAppConfigPath());
    // Before any network object of the process: the system's network state is then never polled.
    KNetCommon::instance();
}

KAppManager::~KAppManager()
{
    // The program shuts down in main; a manager that outlives the application object (a test's) only lets
    // its children go, since the thread pool and the engine went with the application.
    if (QCoreApplication::instance())
        shutdown();
    else if (AppServices::instance() == m_uiManager)
        AppServices::install(nullptr);
    qDebug() << "~KAppManager";
}

QStringList KAppManager::contextPropertyNames()
{
    return {QStringLiteral("g_common"), QStringLiteral("g_configFileController"), QStringLiteral("g_deviceCtl"),
            QStringLiteral("g_configCommon"), QStringLiteral("g_sysparameter"), QStringLiteral("g_updater"),
            QStringLiteral("h_httpDownload")};
}

void KAppManager::registerTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<FPairing>("k.tools", 1, 0, "FPairing");
    qmlRegisterType<FUpdateGFirmWare>("k.tools", 1, 0, "FUpdateFirmware");
    qmlRegisterType<KNetLogin>("k.tools", 1, 0, "KNetLogin");
    qmlRegisterType<KNetRegister>("k.tools", 1, 0, "KNetRegister");
    qmlRegisterType<KNetUpdatePwd>("k.tools", 1, 0, "KNetUpdatePwd");
    qmlRegisterType<KNetForgotSendEmail>("k.tools", 1, 0, "KNetForgotSendEmail");
    qmlRegisterType<KNetForgotVerifyCode>("k.tools", 1, 0, "KNetForgotVerifyCode");
    qmlRegisterType<KNetForgotNewPwd>("k.tools", 1, 0, "KNetForgotNewPwd");
    qmlRegisterType<FUpLoadFile>("k.tools", 1, 0, "FUpLoadFile");
    qmlRegisterType<FDownLoadFile>("k.tools", 1, 0, "FDownLoadFile");
}

void KAppManager::preloadWindow()
{
    registerTypes();
    UIManager::preloadWindow();
}

bool KAppManager::init()
{
    if (m_initialised)
        return true;
    QCoreApplication::setApplicationVersion(KAppCommon::instance()->getAppVersion());
    QCoreApplication::setApplicationName(KAppCommon::instance()->getAppName());
    // Before anything reads the macro and profile folders: a cloud restore the last run was ended in the middle
    // of is undone, and the user hears of it once the window shows.
    m_restoreLeftAtExit = FDownLoadFile::finishRestoreLeftAtExit();
    // The pool that runs the device work keeps its threads waiting for the next task, without a deadline: each
    // used to end on a timer 30 s after its last task, which woke the idle program once per thread. They end
    // when the pool is drained at shutdown.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    m_configFileController = new KConfigFileController(this);
    // The program's self-update and the version query, which hands over to it.
    m_httpDownload = new HHttpDownload(this);
    m_updater = new KUpdater(this);
    m_updater->setSelfUpdater(m_httpDownload);
    loadApplicationFont();
    m_uiManager = new UIManager(this);
    AppServices::install(m_uiManager);
    // The mice read and change the window's models through the services just installed.
    MouseWindow::install(MouseModelWindow::instance());
    registerTypes();
    if (!m_uiManager->initEngine())
        return false;
    if (!m_deviceController->init(m_uiManager))
        return false;
    // The device waits while a firmware update has it.
    connect(FirmwareUpdateActivity::instance(), &FirmwareUpdateActivity::runningChanged, m_deviceController,
            &KDeviceController::holdForUpdate);
    // A reconnected device: the application model takes the profile the settings keep for it.
    connect(m_deviceController, &KDeviceController::sig_updateConfigPath, KAppModel::instance(),
            &KAppModel::sig_updateConfigPath);

    // The desktop's own mouse settings, looked up when the settings pages' object first reads them (the lookup
    // opens a second connection to the X server, which the first window does not need). Test runs never touch
    // the desktop of whoever runs them: they install a backend of their own or have none.
    if (!qEnvironmentVariableIsSet("CORVANE_TEST")) {
        static const std::unique_ptr<Platform::SystemMouseSettings> desktop =
            Platform::deferredMouseSettings(&Platform::desktopMouseSettings);
        Platform::setSystemMouseSettings(desktop.get());
    }

    QQmlContext* context = m_uiManager->getEngine()->rootContext();
    const QList<QObject*> objects = {KAppCommon::instance(), m_configFileController, m_deviceController,
                                     KConfigCommon::instance(), SysParameterControll::instance(), m_updater,
                                     m_httpDownload};
    const QStringList names = contextPropertyNames();
    for (int i = 0; i < names.size(); ++i)
        context->setContextProperty(names.at(i), objects.at(i));
    m_initialised = true;
    return true;
}

void KAppManager::loadApplicationFont()
{
    // Fonts are the GUI application's; a program without one (a test of the lower layers) has none to set.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString family = InterfaceFont::family();
    qInfo().noquote() << "[INFO] interface font:" << family;
    QApplication::setFont(QFont(family));
}

void KAppManager::startWorkAfterFirstFrame()
{
    if (!m_initialised)
        return;
    m_uiManager->initTray();
    QTimer::singleShot(0, this, [this] {
        if (!m_initialised)
            return;
        m_deviceController->updateDeviceStatus();
        if (!m_deviceController->startWatch())
            qWarning() << "device notifications are not available; devices plugged in later are not seen";
        QTimer::singleShot(0, this, [this] {
            if (!m_initialised)
                return;
            KNetCommon::instance()->checkOnline();
            const QString notice = FDownLoadFile::noticeOf(m_restoreLeftAtExit);
            if (!notice.isEmpty())
                m_uiManager->showTips(AppServices::TipWarning, notice);
            m_restoreLeftAtExit = FolderSwap::Recovery::None;
            m_startFinished = true;
            emit startFinished();
        });
    });
}

bool KAppManager::start()
{
    if (!m_initialised)
        return false;
    m_startFinished = false;
    m_uiManager->initLanguage();
    if (!m_uiManager->load())
        return false;
    auto* window = qobject_cast<QQuickWindow*>(m_uiManager->getEngine()->rootObjects().value(0));
    // Drawn by the CPU, the first frame writes into a buffer fresh from the X server: a worker makes its pages
    // present and uses each once while the scene is synchronised.
    using StartSpeedups::Speedup;
    if (StartSpeedups::on(Speedup::WindowBuffer))
        WindowBuffer::prepareForFirstFrame(window);
    // The pointer's entry, which comes with the first exposure, is answered before that frame goes to the server.
    if (StartSpeedups::on(Speedup::FirstExposure))
        FirstExposure::handleAfterItsTurn(window);
    // The window is painted as soon as it is mapped; what it does not need for that follows its first frame: the
    // tray icon (making it asks the session bus for a notification area), the search for devices and the open of
    // the one found (until it is open the window shows that it is looking for one, as it did while the open ran),
    // and the online check, which reads the system's network configuration (its plugins ask the system bus).
    // Each in a turn of the event loop of its own, so that none of them holds a frame back with the others. They
    // start a frame's time after the first frame: the X server is still copying it meanwhile (up to 19 ms on the
    // slower machine), and the tray icon's requests to the server would wait behind that copy.
    if (StartSpeedups::on(Speedup::FirstFrame)) {
        FirstFrame::after(
            window, [this] { QTimer::singleShot(kStartWorkAfterFrameMs, this, [this] { startWorkAfterFirstFrame(); }); },
            kStartWorkAtMostMs);
    } else {
        // Turned off: the work starts now, before the window's first frame.
        startWorkAfterFirstFrame();
    }
    if (StartSpeedups::on(Speedup::HeapRelease))
        HeapRelease::releaseAfterFirstFrame(window);
    // The end of the window system: Qt's X layer says so in a warning right before it calls exit(1), while
    // everything still exists; the exit handler, registered once everything the window uses exists, catches
    // any other exit() while the program is up. A write to the X connection once the server has closed it
    // raises SIGPIPE (the X library writes without suppressing it), which would end the process at once,
    // before Qt's X layer has seen the connection break: it is ignored, and the write fails instead.
    // The system's requests to end (the session's end, Ctrl+C) quit like the program's own Exit, in order.
    static const bool watchingExit = [] {
        std::signal(SIGPIPE, SIG_IGN);
        EndRequests::install([](int signal) {
            qWarning().noquote() << QStringLiteral("[Info] asked to end by signal %1 (%2): the program quits")
                                        .arg(signal)
                                        .arg(QString::fromLocal8Bit(strsignal(signal)));
            QCoreApplication::exit(0);
        });
        s_previousMessageHandler = qInstallMessageHandler(&KAppManager::watchMessages);
        return std::atexit(&KAppManager::endWithSession) == 0;
    }();
    Q_UNUSED(watchingExit)
    return true;
}

QList<QPointer<QObject>> KAppManager::detachWindow()
{
    QList<QPointer<QObject>> detached;
    if (!m_uiManager || !m_uiManager->getEngine())
        return detached;
    QQmlContext* context = m_uiManager->getEngine()->rootContext();
    for (const QString& name : UIManager::contextPropertyNames() + contextPropertyNames()) {
        QObject* object = context->contextProperty(name).value<QObject*>();
        if (!object)
            continue;
        QList<QObject*> objects = object->findChildren<QObject*>();
        objects.prepend(object);
        for (QObject* each : objects) {
            // The executors and timers that carry device results keep working: the shutdown waits on them.
            if (qobject_cast<HWork*>(each) || qobject_cast<QTimer*>(each))
                continue;
            if (!each->signalsBlocked()) {
                each->blockSignals(true);
                detached << each;
            }
        }
    }
    return detached;
}

QtMessageHandler KAppManager::s_previousMessageHandler = nullptr;

void KAppManager::watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A handler installed later that hands its messages back to this one does not loop.
    static thread_local bool forwarding = false;
    if (forwarding)
        return;
    if (s_previousMessageHandler) {
        forwarding = true;
        s_previousMessageHandler(type, context, message);
        forwarding = false;
    }
    // Qt's X layer ends the process with exit(1) right after this warning.
    const QCoreApplication* app = QCoreApplication::instance();
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")) && app
        && QThread::currentThread() == app->thread())
        endWithSession();
}

void KAppManager::endWithSession()
{
    KAppManager* manager = instance();
    // Ended in order (main returned), or never started.
    if (!QCoreApplication::instance() || !manager->m_uiManager)
        return;
    qWarning() << "[Info] the window system went away: the program ends with the session";
    manager->detachWindow();
    // Without the window system there is no event loop any more: the work already running finishes, the
    // devices are closed and deleted, and the process ends before anything the window watches is destroyed.
    QThreadPool::globalInstance()->waitForDone(kRoutineDrainMs);
    if (manager->m_configFileController && manager->m_configFileController->hasPendingRoutines())
        qWarning() << "[Error] profile work was still pending at quit";
    manager->m_deviceController->shutdown();
    HDeviceManager::instance()->deleteAllDevices();
    std::fflush(nullptr);
    std::_Exit(kSessionEndedStatus);
}

void KAppManager::shutdown()
{
    if (!m_uiManager && !m_configFileController && !m_updater)
        return;
    // Nothing below signals into the window any more: its documents may be in the middle of going.
    const QList<QPointer<QObject>> detached = detachWindow();
    // The profile routines first (bounded): a change written to the device just before the quit still
    // reaches its profile.
    if (m_configFileController) {
        QDeadlineTimer deadline(kRoutineDrainMs);
        while (m_configFileController->hasPendingRoutines() && !deadline.hasExpired()) {
            QThreadPool::globalInstance()->waitForDone(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (m_configFileController->hasPendingRoutines())
            qWarning() << "[Error] profile work was still pending at quit";
    }
    // Device work next: nothing may still report into a model that is about to go. What the device work
    // queued for the GUI thread runs before the devices are deleted.
    m_deviceController->shutdown();
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    HDeviceManager::instance()->deleteAllDevices();
    if (m_uiManager) {
        m_uiManager->releaseEngine();
        if (AppServices::instance() == m_uiManager)
            AppServices::install(nullptr);
        if (MouseWindow::installed() == MouseModelWindow::instance())
            MouseWindow::install(nullptr);
        delete m_uiManager;
        m_uiManager = nullptr;
    }
    // The objects that outlive the window (the single objects) work again for a next start.
    for (const QPointer<QObject>& object : detached) {
        if (object)
            object->blockSignals(false);
    }
    delete m_configFileController;
    m_configFileController = nullptr;
    delete m_updater;
    m_updater = nullptr;
    delete m_httpDownload;
    m_httpDownload = nullptr;
    m_initialised = false;
    m_startFinished = false;
}

void KAppManager::messageReceived(QString message)
{
    Q_UNUSED(message)
    if (m_uiManager)
        m_uiManager->show();
}
