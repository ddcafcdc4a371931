#include "app/KConfigCommon.h"

#include "app/KAppCommon.h"
#include "app/KAppModel.h"
#include "common/DeviceIds.h"
#include "common/AppServices.h"
#include "common/SettingsFile.h"
#include "common/StepResult.h"
#include "hid/KDeviceController.h"
#include "hid/KPidTables.h"
#include "online/KNetBase.h"
#include "online/KNetCommon.h"
#include "online/analytics/GAnalytics.h"
#include "profiles/KConfigFileController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <algorithm>

namespace {

const QString kLanguage = QStringLiteral("/language");
const QString kUsername = QStringLiteral("/username");
const QString kNickname = QStringLiteral("/nickname");
// The nickname each account was given in the window, by account (see chosenNicknameKey).
const QString kChosenNicknames = QStringLiteral("/chosenNickname/");
const QString kToken = QStringLiteral("/token");
const QString kHeadPortrait = QStringLiteral("/headportrait");
const QString kGAState = QStringLiteral("/GAState");
const QString kDisableUpdate = QStringLiteral("/disableUpdate");
const QString kIsFirst = QStringLiteral("/isFirst");
const QString kApiBase = QStringLiteral("/apiBase");
const QString kCheckHost = QStringLiteral("/checkHost");
const QString kAnalyticsUrl = QStringLiteral("/analyticsUrl");
const QString kEquipment = QStringLiteral("Equipment");
const QString kPid = QStringLiteral("pid");
const QString kPath = QStringLiteral("path");

// The key of the nickname an account was given here: its log-in name as the server compares it (blanks around
// it and the case of an address do not make another account), in hexadecimal, so that no character of it means
// anything to the settings file.
QString chosenNicknameKey(const QString& username)
{
    return kChosenNicknames + QString::fromLatin1(username.trimmed().toLower().toUtf8().toHex());
}

// The starter macros made on the first start.
constexpr int kStarterMacros = 3;

struct Equipment {
    QVariant pid;
    QString path;
};

QList<Equipment> readEquipment(QSettings& settings)
{
    QList<Equipment> records;
    const int size = settings.beginReadArray(kEquipment);
    // The records the file holds, up to its size: a damaged size (a number far beyond them) had every start
    // read that many empty records, and the next choice write them all, which held the program for good.
    QList<int> numbers;
    for (const QString& group : settings.childGroups()) {
        bool ok = false;
        const int number = group.toInt(&ok, 10);
        if (ok && number >= 1 && number <= size)
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    for (int number : qAsConst(numbers)) {
        settings.setArrayIndex(number - 1);
        records.append({settings.value(kPid), settings.value(kPath).toString()});
    }
    settings.endArray();
    return records;
}

int pidOf(const Equipment& record)
{
    bool ok = false;
    const int pid = record.pid.toString().toInt(&ok, 10);
    return ok ? pid : 0;
}

// Nobody but the owner reads the file; what the owner may do with it stays as it was (a file the user made
// read-only stays read-only, and the settings it holds are not replaced).
void restrictToOwner(const QString& path)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(path, QFile::permissions(path) & owner);
}

} // namespace

KConfigCommon* KConfigCommon::instance()
{
    static KConfigCommon common(KAppCommon::instance()->getAppConfigPath());
    return &common;
}

KConfigCommon::KConfigCommon(const QString& path, std::function<int()> pidSource, QObject* parent)
    : QObject(parent), m_path(path), m_pidSource(std::move(pidSource))
{
    initSettings();

    KAppModel* model = KAppModel::instance();
    model->setToken(getToken());
    model->setLanguage(getLanguage());
    model->setGaEnable(getGAState());
    model->setDisableUpdate(getDisableUpdate());
    model->setNickname(getNickName());
    model->setUsername(getUsername());
    model->setHeadportrait(getHeadportrait());
    model->setConfigPath(getEquipmentConfigPath());
    model->setIndex(getConfigIndex());

    connect(model, &KAppModel::sig_SaveConfig, this, &KConfigCommon::setConfigPath);
    connect(model, &KAppModel::sig_SaveLanguage, this, &KConfigCommon::setCurrentLanguage);
    connect(model, &KAppModel::sig_SaveGAState, this, &KConfigCommon::setGAState);
    connect(model, &KAppModel::sig_SaveDisableUpdate, this, &KConfigCommon::setDisableUpdateState);
    connect(model, &KAppModel::sig_updateConfigPath, this,
            [this] { KAppModel::instance()->setConfigPath(getEquipmentConfigPath()); });

    // Signed in is holding a token: a log-in the server answered without a nickname is one all the same.
    setLogin(!getToken().isEmpty());

    if (getIsFirst()) {
        for (int i = 0; i < kStarterMacros; ++i) {
            KConfigFileController controller;
            controller.createMacro(KAppCommon::instance()->getMacroFolderPath(), QString());
        }
        setIsFirst(false);
    }
}

KConfigCommon::~KConfigCommon()
{
    save();
}

bool KConfigCommon::save()
{
    if (m_settings->commit())
        return true;
    qDebug().noquote() << "[Error] the settings are not saved, the file keeps what it held:" << m_path
                       << m_settings->lastError();
    return false;
}

bool KConfigCommon::saveChange()
{
    if (save())
        return true;
    tellNotSaved(m_settings->lastError());
    return false;
}

void KConfigCommon::tellNotSaved(const QString& why)
{
    // The user's choice holds until the program ends, and the next start would not know it: said at once.
    AppServices::instance()->showTips(AppServices::TipFail,
                                      StepResult::tipText(tr("The settings could not be saved"), why));
}

namespace {

struct SettingsWrite {
    bool written = false;
    QString why;
};

} // namespace

void KConfigCommon::saveChangeSoon()
{
    // An object of the pool's own on the same file: it sees every change made here and writes them, as commit()
    // would here (writes in the order they were asked for, one at a time).
    m_writes.run(
        [path = m_path] {
            SettingsFile file(path);
            file.setIniCodec("UTF-8");
            file.setCommitAtEnd(false);
            SettingsWrite write;
            write.written = file.commit();
            write.why = file.lastError();
            return write;
        },
        [this](const SettingsWrite& write) {
            if (write.written)
                return;
            qDebug().noquote() << "[Error] the settings are not saved, the file keeps what it held:" << m_path
                               << write.why;
            tellNotSaved(write.why);
        });
}

void KConfigCommon::initSettings()
{
    const bool exists = QFile::exists(m_path);
    m_settings = std::make_unique<SettingsFile>(m_path);
    m_settings->setIniCodec("UTF-8");
    // What the event loop would write of its own accord is written on the pool too.
    m_settings->writeElsewhere([this] { saveChangeSoon(); });
    if (!exists) {
        m_settings->setValue(kLanguage, QLocale().language() == QLocale::Chinese ? QStringLiteral("zh")
                                                                                 : QStringLiteral("en"));
        m_settings->setValue(kGAState, false);
        m_settings->setValue(kDisableUpdate, false);
        m_settings->setValue(kIsFirst, true);
        save();
    }
    // Also a file made by an earlier version: the token must not be readable by others.
    if (QFile::exists(m_path))
        restrictToOwner(m_path);
}

void KConfigCommon::applyNetworkSettings(const QString& path)
{
    if (!QFile::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QString base = settings.value(kApiBase).toString().trimmed();
    if (!base.isEmpty())
        KNetBase::setApiBase(base);
    const QString host = settings.value(kCheckHost).toString().trimmed();
    if (!host.isEmpty())
        KNetCommon::setCheckHost(host);
    const QUrl analytics(settings.value(kAnalyticsUrl).toString().trimmed(), QUrl::StrictMode);
    if (analytics.isValid() && !analytics.isEmpty())
        GAnalytics::setCollectUrl(analytics);
}

int KConfigCommon::currentPid() const
{
    return m_pidSource ? m_pidSource() : KDeviceController::instance()->getPid();
}

QString KConfigCommon::getAppVersion() const
{
    return QCoreApplication::applicationVersion();
}

QString KConfigCommon::getLanguage() const
{
    return m_settings->value(kLanguage).toString();
}

QString KConfigCommon::getUsername() const
{
    return m_settings->value(kUsername).toString();
}

QString KConfigCommon::getNickName() const
{
    return m_settings->value(kNickname).toString();
}

QString KConfigCommon::getHeadportrait() const
{
    return m_settings->value(kHeadPortrait).toString();
}

QString KConfigCommon::getToken() const
{
    return QString::fromLocal8Bit(QByteArray::fromBase64(m_settings->value(kToken).toString().toLocal8Bit()));
}

bool KConfigCommon::clearUserInfo()
{
    m_settings->remove(kNickname);
    m_settings->remove(kUsername);
    m_settings->remove(kToken);
    // A sign-out the file does not keep would sign the user in again at the next start: said at once.
    const bool saved = saveChange();
    setLogin(false);
    KAppModel::instance()->clearUserInfo();
    return saved;
}

bool KConfigCommon::storeLogin(const QString& username, const QString& serverNickname, const QString& token)
{
    // The name the user gave the account in the window stays; the server's is taken only where none was given.
    const QVariant chosen = m_settings->value(chosenNicknameKey(username));
    const QString nickname = chosen.isValid() ? chosen.toString() : serverNickname;
    m_settings->setValue(kUsername, username);
    m_settings->setValue(kNickname, nickname);
    m_settings->setValue(kToken, QString::fromLatin1(token.toLocal8Bit().toBase64()));
    const bool saved = saveChange();
    restrictToOwner(m_path);
    KAppModel* model = KAppModel::instance();
    model->setUsername(username);
    model->setNickname(nickname);
    model->setToken(token);
    setLogin(true);
    return saved;
}

bool KConfigCommon::setHeadPortrait(QString headPortrait)
{
    m_settings->setValue(kHeadPortrait, headPortrait);
    KAppModel::instance()->setHeadportrait(headPortrait);
    return save();
}

bool KConfigCommon::setLanguage(QString language)
{
    m_settings->setValue(kLanguage, language);
    return save();
}

bool KConfigCommon::setNickName(const QString& nickname)
{
    m_settings->setValue(kNickname, nickname);
    // Kept for the account beyond its log-out: the next log-in shows it again.
    const QString username = getUsername();
    if (!username.isEmpty())
        m_settings->setValue(chosenNicknameKey(username), nickname);
    KAppModel::instance()->setNickname(nickname);
    return saveChange();
}

void KConfigCommon::setLogin(bool login)
{
    m_login = login;
    emit loginChanged();
}

bool KConfigCommon::getGAState() const
{
    return m_settings->value(kGAState).toBool();
}

bool KConfigCommon::getDisableUpdate() const
{
    return m_settings->value(kDisableUpdate).toBool();
}

bool KConfigCommon::getIsFirst() const
{
    return m_settings->value(kIsFirst).toBool();
}

bool KConfigCommon::writeGAState(bool state)
{
    m_settings->setValue(kGAState, state);
    return save();
}

bool KConfigCommon::writeDisableUpdate(bool state)
{
    m_settings->setValue(kDisableUpdate, state);
    return save();
}

bool KConfigCommon::setIsFirst(bool first)
{
    m_settings->setValue(kIsFirst, first);
    return save();
}

QString KConfigCommon::getEquipmentConfigPath() const
{
    const int pid = currentPid();
    QString path;
    // Of several records of one id the last one counts.
    for (const Equipment& record : readEquipment(*m_settings)) {
        if (pidOf(record) == pid)
            path = record.path;
    }
    return path;
}

int KConfigCommon::configIndexOf(const QString& path)
{
    // The number belongs to the file name; folders may hold "_" of their own.
    const QString name = QFileInfo(path).fileName();
    const int underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return 0;
    QString digits;
    for (int i = underscore + 1; i < name.size() && name.at(i) >= QLatin1Char('0') && name.at(i) <= QLatin1Char('9');
         ++i)
        digits.append(name.at(i));
    bool ok = false;
    const int index = digits.toInt(&ok, 10);
    return ok ? index : 0;
}

int KConfigCommon::getConfigIndex() const
{
    return configIndexOf(getEquipmentConfigPath());
}

void KConfigCommon::storePath(int pid, const QString& path)
{
    // The whole array is written back with its size, so no record is ever cut off.
    QList<Equipment> records = readEquipment(*m_settings);
    auto match = std::find_if(records.begin(), records.end(), [pid](const Equipment& r) { return pidOf(r) == pid; });
    if (match == records.end())
        records.append({pid, path});
    else
        match->path = path;
    m_settings->beginWriteArray(kEquipment, records.size());
    for (int i = 0; i < records.size(); ++i) {
        m_settings->setArrayIndex(i);
        m_settings->setValue(kPid, records.at(i).pid);
        m_settings->setValue(kPath, records.at(i).path);
    }
    m_settings->endArray();
    saveChangeSoon();
}

void KConfigCommon::mirrorPairedConfigPath(int pid)
{
    int partner = kWirelessPidTable.value(pid, 0);
    // A wired keyboard's profile is never copied to its wireless id.
    if (partner == DeviceIds::kKeyboardWireless)
        return;
    if (partner == 0) {
        for (auto it = kWirelessPidTable.cbegin(); it != kWirelessPidTable.cend(); ++it) {
            if (it.value() == pid) {
                partner = it.key();
                break;
            }
        }
    }
    if (partner == 0)
        return;
    storePath(partner, KAppModel::instance()->getConfigPath());
}

bool KConfigCommon::setConfigPath()
{
    const int pid = currentPid();
    mirrorPairedConfigPath(pid);
    storePath(pid, KAppModel::instance()->getConfigPath());
    return true;
}

bool KConfigCommon::setCurrentLanguage()
{
    m_settings->setValue(kLanguage, KAppModel::instance()->getLanguage());
    saveChangeSoon();
    return true;
}

bool KConfigCommon::setGAState()
{
    m_settings->setValue(kGAState, KAppModel::instance()->getGaEnable());
    saveChangeSoon();
    return true;
}

bool KConfigCommon::setDisableUpdateState()
{
    m_settings->setValue(kDisableUpdate, KAppModel::instance()->getDisableUpdate());
    saveChangeSoon();
    return true;
}
