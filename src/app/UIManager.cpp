#include "app/UIManager.h"
#include "firmware/FlashableModels.h"

#include "app/KConfigCommon.h"
#include "profiles/HConfigModel.h"
#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"

#include "app/ClickThroughGuard.h"
#include "app/FirstFrame.h"
#include "app/HLoadDialog.h"
#include "app/HSuspension.h"
#include "app/HWarningDialog.h"
#include "app/HeapRelease.h"
#include "app/KAppCommon.h"
#include "app/KAppManager.h"
#include "app/KAppModel.h"
#include "app/KResolution.h"
#include "app/LocalOnlyNetworkAccess.h"
#include "app/NextFrame.h"
#include "app/StartSpeedups.h"
#include "app/Trans.h"
#include "app/WindowPicture.h"
#include "hid/KDeviceController.h"
#include "models/DeviceModelLinks.h"
#include "online/analytics/HAnalytics.h"
#include "update/FUpdateGFirmWare.h"

#include "models/device/FKeyLightModel.h"
#include "models/device/KDpiModel.h"
#include "models/device/FBattreyModel.h"
#include "models/device/FOledModel.h"
#include "models/device/FPaintView.h"
#include "models/device/HEquipmentList.h"
#include "models/device/HEquipmentModel.h"
#include "models/device/HPaintLine.h"
#include "models/device/KImageModel.h"
#include "models/device/KLightModel.h"
#include "models/device/KLightModelItem.h"
#include "models/device/KReportModel.h"
#include "models/keys/HKeyModel.h"
#include "models/keys/KKeyModel.h"
#include "models/keys/HMacroModel.h"
#include "models/keys/HMacroName.h"
#include "models/keys/KMacroList.h"
#include "models/keys/KMacroModel.h"
#include "models/keys/HMacroType.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtQml>

#include <utility>

namespace {

// How long after the window let go of a part the memory it held is given back (see releaseMemory).
constexpr int kReleaseSettleMs = 200;

// The engine preloadWindow made, until initEngine takes it, and the component that read the window's documents on
// it, until the window is loaded (it goes with its engine).
QQmlApplicationEngine* s_preloadedEngine = nullptr;
QPointer<QQmlComponent> s_preload;

} // namespace

UIManager::UIManager(QObject* parent)
    : QObject(parent)
{
    m_trans = new Trans(this);
    m_resolution = new KResolution(this);
    m_resolution->setScale(KAppCommon::instance()->getScale());

    m_dpiModel = new KDpiModel(this);
    m_reportModel = new KReportModel(this);
    m_keyModel = new KKeyModel(this);
    m_imageModel = new KImageModel(this);
    m_suspension = new HSuspension(this);
    m_macroType = new HMacroType(this);
    m_loadDialog = new HLoadDialog(this);
    m_analytics = new HAnalytics(this);
    m_keyLightModel = new FKeyLightModel(this);
    m_keyList = new HKeyModel(this);
    m_keyList->setPointers(m_keyModel, m_keyLightModel);

    m_lightModel = new KLightModel(this);
    m_lightModel->setLogo(new KLightModelItem(m_lightModel));
    m_lightModel->setWheel(new KLightModelItem(m_lightModel));

    m_macroList = new KMacroList(this);
    m_configView = new HConfigView(this);
    m_macroName = new HMacroName(this);
    m_oledModel = new FOledModel(this);
    m_warningDialog = new HWarningDialog(this);
    m_battreyModel = new FBattreyModel(this);
    m_equipmentList = new HEquipmentList(this);

    registerTypes();
}

void UIManager::registerTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    qmlRegisterType<KLightModelItem>("Model", 1, 0, "KLightModelItem");
    qmlRegisterType<KMacroModel>("Model", 1, 0, "KMacroModel");
    qmlRegisterUncreatableType<KMacroList>("Model", 1, 0, "KMacroList", QString());
    qmlRegisterType<HConfigModel>("Model", 1, 0, "HConfigModel");
    qmlRegisterUncreatableType<HConfigView>("Model", 1, 0, "HConfigview", QString());
    qmlRegisterType<HMacroModel>("Model", 1, 0, "HMacroModel");
    qmlRegisterUncreatableType<HMacroName>("Model", 1, 0, "HMacroName", QString());
    qmlRegisterType<FPaintView>("Model", 1, 0, "FPaintView");
    qmlRegisterType<HPaintLine>("PaintLine", 1, 0, "PaintLine");
    qmlRegisterType<HKeyModel>("Model", 1, 0, "HKeyModel");
    qmlRegisterType<HEquipmentModel>("EquipmentModel", 1, 0, "HEquipmentModel");
    qmlRegisterUncreatableType<HEquipmentList>("EquipmentModel", 1, 0, "HEquipmentList", QString());
    qmlRegisterType<WindowPicture>("WindowPicture", 1, 0, "WindowPicture");
    qmlRegisterType<NextFrame>("WindowPicture", 1, 0, "NextFrame");
}

void UIManager::preloadWindow()
{
    if (s_preloadedEngine)
        return;
    registerTypes();
    s_preloadedEngine = makeEngine();
    // Asynchronous: the loader thread reads the documents while this thread goes on; the window's load waits for
    // what is left of it and makes the window from them.
    s_preload = new QQmlComponent(s_preloadedEngine, QUrl(QString::fromLatin1(kMainWindowUrl)),
                                  QQmlComponent::Asynchronous, s_preloadedEngine);
}

QQmlApplicationEngine* UIManager::makeEngine()
{
    auto* engine = new QQmlApplicationEngine;
    engine->setNetworkAccessManagerFactory(LocalOnlyNetworkAccess::factory());
    return engine;
}

UIManager::~UIManager()
{
    if (AppServices::instance() == this)
        AppServices::install(nullptr);
    releaseEngine();
}

QStringList UIManager::contextPropertyNames()
{
    return {QStringLiteral("g_uiManager"),    QStringLiteral("g_resolution"),   QStringLiteral("g_appModel"),
            QStringLiteral("g_dpiModel"),     QStringLiteral("g_reportModel"),  QStringLiteral("g_lightModel"),
            QStringLiteral("g_macroList"),    QStringLiteral("h_configView"),   QStringLiteral("h_macroName"),
            QStringLiteral("g_image"),        QStringLiteral("g_keyModel"),     QStringLiteral("g_keyList"),
            QStringLiteral("h_suspension"),   QStringLiteral("h_macroType"),    QStringLiteral("h_loaddialog"),
            QStringLiteral("f_oledModel"),    QStringLiteral("h_warningdialog"), QStringLiteral("f_battreyModel"),
            QStringLiteral("h_analytics"),    QStringLiteral("f_keyLightModel"), QStringLiteral("h_equipmentList")};
}

bool UIManager::initEngine()
{
    if (m_engineInitialised)
        return true;
    m_engine = s_preloadedEngine ? std::exchange(s_preloadedEngine, nullptr) : makeEngine();
    if (StartSpeedups::on(StartSpeedups::Speedup::IncubationSlices))
        m_engine->setIncubationController(&m_incubation);
    QQmlContext* context = m_engine->rootContext();
    m_trans->init(context, QStringLiteral(":/trans/"));
    const QList<QObject*> objects = {this,           m_resolution,    KAppModel::instance(), m_dpiModel,
                                     m_reportModel,  m_lightModel,    m_macroList,           m_configView,
                                     m_macroName,    m_imageModel,    m_keyModel,            m_keyList,
                                     m_suspension,   m_macroType,     m_loadDialog,          m_oledModel,
                                     m_warningDialog, m_battreyModel, m_analytics,           m_keyLightModel,
                                     m_equipmentList};
    const QStringList names = contextPropertyNames();
    Q_ASSERT(names.size() == objects.size());
    for (int i = 0; i < names.size(); ++i)
        context->setContextProperty(names.at(i), objects.at(i));
    m_engineInitialised = true;
    return true;
}

bool UIManager::load()
{
    if (!m_engineInitialised)
        return false;
    fitScaleToScreen();
    const QUrl url(QString::fromLatin1(kMainWindowUrl));
    QObject::connect(
        m_engine, &QQmlApplicationEngine::objectCreated, QCoreApplication::instance(),
        [url](QObject* object, const QUrl& objectUrl) {
            if (!object && objectUrl == url) {
                qWarning() << "the main window could not be loaded:" << url.toString();
                QCoreApplication::exit(-1);
            }
        },
        Qt::QueuedConnection);
    m_engine->load(url);
    // The window holds its documents now.
    delete s_preload;
    ClickThroughGuard::install(mainWindow());
    return true;
}

void UIManager::fitScaleToScreen()
{
    const float asked = m_resolution->getScale();
    const QRect area = availableArea();
    const float used = KAppCommon::fittingScale(asked, area.width(), area.height());
    m_resolution->setScale(used);
    KAppCommon::instance()->setScale(used);
    if (used < asked) {
        qInfo().noquote() << QStringLiteral("[INFO] UI scale %1: %2 does not fit the screen's available area of %3 x %4")
                                 .arg(double(used))
                                 .arg(double(asked))
                                 .arg(area.width())
                                 .arg(area.height());
    } else {
        qInfo().noquote() << QStringLiteral("[INFO] UI scale %1").arg(double(used));
    }
}

QRect UIManager::availableArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void UIManager::releaseMemory()
{
    if (m_releasePending)
        return;
    m_releasePending = true;
    // Destroyed objects go at the end of their turn of the event loop; the scene graph lets go of their nodes with
    // the next frame, drawn for it; the script engine then collects what they left (the objects it owned go in
    // the turn after), and only then is the free memory returned.
    QTimer::singleShot(kReleaseSettleMs, this, [this] {
        QQuickWindow* window = mainWindow();
        if (!window) {
            m_releasePending = false;
            return;
        }
        window->update();
        FirstFrame::after(
            window,
            [this, window] {
                if (m_engine)
                    m_engine->collectGarbage();
                // The objects the collection let go are deleted in the turns after it; then the documents nothing
                // is made of any more, and the pictures no item shows, are dropped. A dropped picture's texture
                // goes with the scene graph's next synchronisation, and holds the decoded picture until then: a
                // frame is drawn for it before the allocator gives the memory back.
                QTimer::singleShot(kReleaseSettleMs, window, [this, window] { trimWhenNoPageLoads(window); });
            },
            kReleaseSettleMs);
    });
}

bool UIManager::makingPage(QQuickWindow* window)
{
    // The engine's loader thread reads the document of a page made in slices, and changes the type cache as it
    // does; trimming that cache takes no lock against it (the two threads corrupted the heap). A window without the
    // question makes none in slices.
    QVariant making;
    return QMetaObject::invokeMethod(window, "makingSoon", Q_RETURN_ARG(QVariant, making)) && making.toBool();
}

QQuickWindow* UIManager::mainWindow() const
{
    return m_engine ? qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0)) : nullptr;
}

void UIManager::collectBeforeMaking()
{
    if (!m_engine)
        return;
    m_engine->collectGarbage();
    QQuickWindow* window = mainWindow();
    if (window && !makingPage(window))
        m_engine->trimComponentCache();
}

void UIManager::trimWhenNoPageLoads(QQuickWindow* window)
{
    // The trim waits until no page is being made (makingPage).
    if (makingPage(window)) {
        QTimer::singleShot(kReleaseSettleMs, window, [this, window] { trimWhenNoPageLoads(window); });
        return;
    }
    if (m_engine)
        m_engine->trimComponentCache();
    window->releaseResources();
    window->update();
    FirstFrame::after(
        window,
        [this] {
            m_releasePending = false;
            HeapRelease::releaseInBackground();
        },
        kReleaseSettleMs);
}

void UIManager::initLanguage()
{
    KAppModel* model = KAppModel::instance();
    QString language = model->getLanguage();
    if (language.isEmpty()) {
        // No language kept (a settings file that lost it): the system's. The model takes it too, so the support
        // page's switch, the pictures with words and the layouts made per language go by the language shown.
        language = QLocale().language() == QLocale::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
        model->setLanguage(language);
    }
    m_trans->setCurrentLang(language);
}

void UIManager::initTray()
{
    initLanguage();
    m_trayIcon.setToolTip(tr("Corvane Running..."));
    m_trayIcon.setIcon(QIcon(QStringLiteral(":/common/logo.ico")));
    connect(&m_trayIcon, &KSystemTrayIcon::sigTrayIconClicked, this, [this] { emit setWindowStatus(true); });
    m_trayIcon.addAction(
        tr("Display main window"), [this](QString) { emit setWindowStatus(true); },
        QIcon(QStringLiteral(":/common/TrayIcon-show.png")));
    m_trayIcon.addAction(
        tr("Exit procedure"),
        [this](QString) {
            if (!mayExit())
                return;
            m_trayIcon.hide();
            QCoreApplication::exit(0);
        },
        QIcon(QStringLiteral(":/common/TrayIcon-close.png")));
    m_trayIcon.show();
    if (!KSystemTrayIcon::isAvailable())
        qDebug() << "[Info] no notification area on this desktop: closing the window minimises it";
}

bool UIManager::mayExit()
{
    // Not at the first request during a firmware update: its end would be told to nobody, a failed flash
    // included. A second request goes through, so an update program that hangs cannot keep the user in.
    if (!FUpdateGFirmWare::anyRunning())
        return true;
    if (m_exitRefusedFor == FUpdateGFirmWare::updatesStarted())
        return true;
    m_exitRefusedFor = FUpdateGFirmWare::updatesStarted();
    emit setWindowStatus(true);
    showTips(AppServices::TipWarning,
             tr("A firmware upgrade is running: please wait for it to end, or choose \"Exit procedure\" again to exit anyway"));
    return false;
}

void UIManager::releaseEngine()
{
    // The documents go first: they hold bindings to every object below. The engine needs the application
    // object; without it (a manager left to the end of the process) it is left to the process's end.
    if (QCoreApplication::instance())
        delete m_engine;
    m_engine = nullptr;
    m_engineInitialised = false;
}

void UIManager::show()
{
    emit setWindowStatus(true);
}

void UIManager::hide()
{
    emit setWindowStatus(false);
}

void UIManager::minimum()
{
}

QVariantMap UIManager::mouseMap() const
{
    QVariantMap map;
    QFile file(QString::fromLatin1(kPictureMap));
    if (!file.open(QIODevice::ReadOnly))
        return map;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return map;
    const QJsonArray devices = doc.object().value(QStringLiteral("device")).toArray();
    for (const QJsonValue& device : devices) {
        const QJsonObject entry = device.toObject();
        map.insert(entry.value(QStringLiteral("name")).toString(),
                   QVariant(entry.value(QStringLiteral("image")).toString()));
    }
    return map;
}

QStringList UIManager::firmwareModels() const
{
    return FlashableModels::restorable();
}

QString UIManager::firmwarePicture(const QString& model) const
{
    const QVariantMap pictures = mouseMap();
    QStringList names{model};
    for (const FlashableModels::Row& row : FlashableModels::kRows) {
        if (model == QLatin1String(row.name)) {
            if (const DeviceIds::Model* known = DeviceIds::find(row.pid))
                names << QString::fromLatin1(known->typeName);
            break;
        }
    }
    // A Nordic build is pictured as its model.
    if (model.endsWith(QLatin1String("_NORDIC")))
        names << model.chopped(7);
    for (const QString& name : qAsConst(names)) {
        if (pictures.contains(name))
            return pictures.value(name).toString();
    }
    return QString();
}

void UIManager::changeLanguage(QString language)
{
    m_trans->setCurrentLang(language);
    retranslateTray();
}

void UIManager::retranslateTray()
{
    m_trayIcon.setToolTip(tr("Corvane Running..."));
    m_trayIcon.retranslate({QStringLiteral("Display main window"), QStringLiteral("Exit procedure")});
}

KConfigFileController* UIManager::getConfigFileController() const
{
    return KAppManager::instance()->getConfigFileController();
}

void UIManager::showTips(int style, const QString& message)
{
    m_suspension->showTips(style, message);
}

void UIManager::startLoading(int timeMs)
{
    m_loadDialog->startLoading(timeMs);
}

void UIManager::startLoading()
{
    m_loadDialog->startLoading();
}

void UIManager::stopLoading()
{
    m_loadDialog->stopLoading();
}

void UIManager::startWarning(int type)
{
    m_warningDialog->startWarning(type);
}

void UIManager::showSetCpiTips(int value)
{
    m_suspension->showSetCpiTips(value);
}

void UIManager::stopWarning()
{
    emit m_warningDialog->sig_stopWarning();
}

void UIManager::showOpenFailure(const QString& message)
{
    m_warningDialog->showOpenFailure(message);
}

void UIManager::startAnalytics(const QString& agentInfo)
{
    if (!agentInfo.isEmpty())
        m_analytics->setAgentInfo(agentInfo);
    m_analytics->start();
}

bool UIManager::analyticsEnabled() const
{
    return KAppModel::instance()->getGaEnable();
}

QString UIManager::connectedModelName() const
{
    return KDeviceController::instance()->getMouseName();
}

void UIManager::linkDeviceController(KDeviceController* controller)
{
    DeviceModelLinks::link(controller, this);
}

void UIManager::sendEvent(const QString& category, const QString& action, const QString& label)
{
    m_analytics->sendEvent(category, action, label);
}

float UIManager::uiScale() const
{
    return m_resolution->getScale();
}

QString UIManager::getConfigPath() const
{
    return KAppModel::instance()->getConfigPath();
}

void UIManager::useRememberedProfile()
{
    KAppModel::instance()->setConfigPath(KConfigCommon::instance()->getEquipmentConfigPath());
}

void UIManager::setMouseConfig(const QString& fileName, bool write)
{
    KAppModel::instance()->setMouseConfig(fileName, write);
}

void UIManager::saveProfileSection(int section, int key)
{
    if (KConfigFileController* controller = getConfigFileController())
        controller->saveCurrentProfileSection(section, key);
}

QString UIManager::getToken() const { return KConfigCommon::instance()->getToken(); }

QString UIManager::getLanguage() const { return KAppModel::instance()->getLanguage(); }

void UIManager::reloadMacroNames()
{
    if (m_macroName)
        m_macroName->initFromFile(QString(), true);
}

void UIManager::sessionExpired()
{
    KConfigCommon* settings = KConfigCommon::instance();
    // Several requests may be refused at once: the user is signed out and asked once.
    if (settings->getToken().isEmpty())
        return;
    qInfo() << "[Info] the log-in expired: signed out";
    settings->clearUserInfo();
    emit sigSessionExpired();
}

bool UIManager::storeLogin(const QString& username, const QString& nickname, const QString& token)
{
    return KConfigCommon::instance()->storeLogin(username, nickname, token);
}
