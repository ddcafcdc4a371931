#pragma once

#include "models/FileWork.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SettingsFile;

// The settings file "AppConfig.ini": language, the signed-in user, the analytics and update switches, the
// first-start flag and, per product id, the profile last applied to that device ("Equipment" array of
// {pid, path}). At construction it loads every value into KAppModel and from then on stores what the model's
// save signals ask for, each change written at once and whole (SettingsFile: a write that the disk does not take
// leaves the file of before and is logged with its reason). The file is created readable by its owner only: it
// holds the login token (Base64, which hides nothing). The token never goes to the log. Published to QML as
// "g_configCommon".
//
// The choices the program keeps as it goes (the profile of each device, the language, the switches) are written on
// the pool, so that the window goes on at once (a device switch held it while the file was written and read back);
// one that cannot be written is told once its write has ended. The account's (log-in, log-out, nickname, portrait)
// are written at once, since the page tells their success only once they are kept.
//
// Threads: GUI thread only; the writes of saveChangeSoon() on the pool.
class KConfigCommon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool login READ getLogin WRITE setLogin NOTIFY loginChanged)
public:
    static KConfigCommon* instance();
    // A settings object on the file at path (instance() uses KAppCommon::getAppConfigPath()); pidSource gives
    // the current device's product id (by default the device registry's).
    explicit KConfigCommon(const QString& path, std::function<int()> pidSource = {}, QObject* parent = nullptr);
    ~KConfigCommon() override;

    Q_INVOKABLE QString getAppVersion() const;
    Q_INVOKABLE QString getLanguage() const;
    Q_INVOKABLE QString getUsername() const;
    // Signs the user out: the user name, nickname and token go from the settings and the application model (the
    // nickname the user gave the account stays kept for its next log-in).
    // False when the settings file could not be written (the user is told; the file keeps the login).
    Q_INVOKABLE bool clearUserInfo();
    // A successful login: user name, nickname and token stored in one write, the user marked logged in. The
    // nickname is the one the user gave this account in the window (setNickName), and the server's only where
    // none was given. False when the settings file could not keep them (the user is told; the login holds until
    // the program ends).
    bool storeLogin(const QString& username, const QString& serverNickname, const QString& token);
    Q_INVOKABLE bool setHeadPortrait(QString headPortrait);
    // Writes "/language" only; the model is not touched.
    Q_INVOKABLE bool setLanguage(QString language);
    Q_INVOKABLE QString getHeadportrait() const;
    Q_INVOKABLE QString getToken() const;
    Q_INVOKABLE QString getNickName() const;

    // The nickname shown, and kept for the signed-in account across its log-outs and log-ins. False when the
    // settings file could not keep it (the user is told).
    Q_INVOKABLE bool setNickName(const QString& nickname);
    bool getLogin() const { return m_login; }
    // Always emits loginChanged.
    void setLogin(bool login);
    bool getGAState() const;
    bool getDisableUpdate() const;
    bool getIsFirst() const;
    bool writeGAState(bool state);
    bool writeDisableUpdate(bool state);
    bool setIsFirst(bool first);

    // The web API's address ("/apiBase"), the host the online check looks up ("/checkHost") and where usage
    // analytics go ("/analyticsUrl") from the settings file at path, when set there; without them the built-in
    // https addresses stay. Read before the first request.
    static void applyNetworkSettings(const QString& path);

    // The stored profile of the current device; empty when none.
    QString getEquipmentConfigPath() const;
    // The profile number of that path: the digits after the first "_" of its file name, 0 when none.
    int getConfigIndex() const;
    static int configIndexOf(const QString& path);
    // Stores KAppModel's configPath for the wired partner of a wireless pid (see the .cpp).
    void mirrorPairedConfigPath(int pid);

public slots:
    // Each writes on the pool and says true: a value the file does not keep is told when its write has ended.
    bool setConfigPath();
    bool setCurrentLanguage();
    bool setGAState();
    bool setDisableUpdateState();

signals:
    void loginChanged();

private:
    void initSettings();
    int currentPid() const;
    void storePath(int pid, const QString& path);
    // Writes what changed; false (logged with the reason) when the file could not be written whole.
    bool save();
    // The same for a change the user made, who is told when it is not kept.
    bool saveChange();
    // saveChange() on the pool: the user is told once the write has ended, when it did not keep the change.
    void saveChangeSoon();
    // Tells the user that a change was not kept, and why.
    void tellNotSaved(const QString& why);

    bool m_login = false;
    std::unique_ptr<SettingsFile> m_settings;
    FileWork m_writes;
    QString m_path;
    std::function<int()> m_pidSource;
};
