/*
 * Keeps the mouse's 476-byte profile in step with the device. Opening creates two HID channels and
 * reads the device image once. Getters answer from a copy held under m_stateLock. The setters here
 * take the operation lock, either directly or through editProfile, and change a copy taken from
 * profile(). That copy goes through commitProfile to SetProfileData, which rereads the device
 * image, merges the profile into it, completes both checksums and writes the block. Only after
 * that write are m_image and m_profile replaced. DPI values turn into codes either through a
 * per-model table or by a fixed unit.
 */
#include "devices/mouse/twocollection/FDeviceEdris.h"

#include "hid/HCommunicateManager.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

using namespace Edris;

namespace {

// How long opening waits for its first profile read before giving up on it.
constexpr int kStartupReadTimeoutMs = 10000;

// The family's 476-byte profile as constructed: the write mark, the two halves' key codes, zero elsewhere.
QByteArray defaultProfileRecord()
{
    // Starts from kProfileSize zero bytes, so any offset not set below stays 0.
    QByteArray record(kProfileSize, '\0');
    record[kWriteMarkByte] = 1;
    // Each of the kKeyEntries entries is four bytes wide. Entry e fills bytes 4*e to 4*e+3 of both
    // the first-half key area and the key table; for example, entry 2 lands at offsets +8 to +11
    // of each.
    for (int e = 0; e < kKeyEntries; ++e) {
        for (int i = 0; i < 4; ++i) {
            record[kDefaultFirstHalfKeys + 4 * e + i] = char(kDefaultFirstHalfKeyCodes[e][i]);
            record[kKeyTableByte + 4 * e + i] = char(kDefaultSecondHalfKeys[e][i]);
        }
    }
    return record;
}

// Reverse lookup in the effect table. A byte holding a code that is not in kLightEffectCodes gives
// -1, which getLightModel passes on.
int effectOfCode(quint8 code)
{
    for (int e = 0; e < kLightEffects; ++e) {
        if (kLightEffectCodes[e] == code)
            return e;
    }
    return -1;
}

// Any zone other than kMainZone maps to the wheel block, so callers check validZone before calling
// this.
int lightBlockOf(int zone)
{
    return zone == kMainZone ? kMainLightByte : kWheelLightByte;
}

} // namespace

FDeviceEdris::FDeviceEdris(QObject* parent)
    : FDeviceEdris(kEdrisModel, parent)
{
}

// m_model is a reference to the Model passed in, so that Model must outlive this object.
FDeviceEdris::FDeviceEdris(const Model& model, QObject* parent)
    : MouseSessionDevice(DeviceIds::layoutPath(model.pid), parent)
    , m_model(model)
    , m_profile(defaultProfileRecord())
    , m_image(kImageSize, '\0')
{
    // Only the two table models fill m_dpiTable. The Unit50 model converts by arithmetic in
    // dpiCodeToValue and dpiValueToCode instead.
    if (model.dpi == DpiCodes::TableA) {
        m_dpiTable = TwoPage::dpiTable(TwoPage::kDpiTableA, false);
    } else if (model.dpi == DpiCodes::Varlo) {
        m_dpiTable = TwoPage::dpiTable(kVarloDpiCodes, false);
        // With kVarloMissingValue removed, dpiValueToCode returns 0 for it, so validDpiValue
        // rejects that value and it is never stored.
        m_dpiTable.remove(kVarloMissingValue);
    }
    // The image begins with the default profile, so deviceImage() and profile() agree before any
    // read.
    m_image.replace(0, kProfileSize, m_profile);
    m_transport.setMutex(HCommunicateManager::instance()->getMutex());
}

FDeviceEdris::~FDeviceEdris() = default;

// --- opening ------------------------------------------------------------------------------------------------

bool FDeviceEdris::initDevice()
{
    // opened is false if either channel fails to open. A successful open followed by a failed
    // first read is also reported as not opened.
    opened = openForInit();
    if (opened && !runStartupRead()) {
        qDebug() << "[ERROR] getProfileData error";
        opened = false;
    }
    return opened;
}

bool FDeviceEdris::openForInit()
{
    // Operations hold the operation lock while they use the channels, so they are replaced only while the lock
    // is free; the GUI thread never waits for it. With work in flight open channels are kept.
    MouseOperation op(m_session);
    // When busy with channels already open, the call counts as success, so a re-init during an
    // operation keeps the working handles. When busy with nothing open, it fails.
    if (!op.isHeld()) {
        if (m_transport.isOpen())
            return true;
        qWarning() << "[ERROR] init device: the device is busy, try again";
        return false;
    }
    // deleteLater frees the old channels once control returns to the event loop, not in the middle
    // of this call.
    if (m_command)
        m_command->deleteLater();
    if (m_data)
        m_data->deleteLater();
    m_command = nullptr;
    m_data = nullptr;
    // The transport drops its pointers before new channels are created, so it never points at
    // channels scheduled for deletion.
    m_transport.setChannels(nullptr, nullptr);
    bool ok = openChannel(m_command, kCommandReportLength, "[INFO] init Cmd device");
    // The data channel is tried only when the command channel opened.
    if (ok)
        ok = openChannel(m_data, kDataReportLength, "[INFO] init Data device");
    // The channels are set even after a failure, so the transport holds exactly what openChannel
    // created.
    m_transport.setChannels(m_command, m_data);
    if (ok) {
        QMutexLocker lock(&m_stateLock);
        // The firmware version comes from the command channel's device detail; m_fwVersion stays
        // -1 until a successful open.
        m_fwVersion = m_command->deviceDetail().versionNumber;
    }
    return ok;
}

bool FDeviceEdris::openChannel(KHID::KUSBDevice*& channel, int featureLength, const char* log)
{
    // The channel is stored through the reference before the open is attempted, so a failed open
    // still leaves an object that the next openForInit hands to deleteLater.
    channel = new KHID::KUSBDevice(this);
    KHID::KUSBDevice* opening = channel;
    // The lambda captures the pointer's value, not the reference parameter. The command and data
    // channels differ only in their report length.
    const bool ok = openOffGuiThread({opening}, [this, opening, featureLength] {
        return opening->openArriving(DeviceIds::kVendorId, m_model.pid, kUsage, kUsagePage, quint16(featureLength));
    });
    qDebug() << log << ok;
    return ok;
}

bool FDeviceEdris::runStartupRead()
{
    // The read runs on the pool like every other exchange; the GUI thread keeps its events flowing meanwhile.
    return m_session.runAndWait(
        work,
        [this] {
            MouseOperation op(m_session);
            // Reads into a local buffer and replaces m_profile only when getProfileData succeeds,
            // so a failed read leaves the default profile in place.
            QByteArray profile(kProfileSize, '\0');
            if (!getProfileData(reinterpret_cast<quint8*>(profile.data())))
                return false;
            QMutexLocker lock(&m_stateLock);
            m_profile = profile;
            return true;
        },
        kStartupReadTimeoutMs);
}

int FDeviceEdris::getFwVersion()
{
    QMutexLocker lock(&m_stateLock);
    return m_fwVersion;
}

// Returns a copy made under the lock, so a GUI reader never sees an array while an operation is
// replacing it.
QByteArray FDeviceEdris::profile() const
{
    QMutexLocker lock(&m_stateLock);
    return m_profile;
}

QByteArray FDeviceEdris::deviceImage() const
{
    QMutexLocker lock(&m_stateLock);
    return m_image;
}

// --- status -------------------------------------------------------------------------------------------------

bool FDeviceEdris::queryStatus(quint8* status, int index, bool busyTest)
{
    QByteArray answer;
    // Byte 0 of the answer is the report id, so status index i is answer byte i + 1; an index
    // whose byte would fall outside a data report fails.
    if (!status || index < 0 || index + 1 >= kDataReportLength || !m_transport.queryRaw(kCmdStatus, 0, &answer))
        return false;
    // An answer that lacks the data report id or does not echo kCmdStatus is rejected, so an
    // answer to another command is never read as status.
    if (quint8(answer.at(0)) != kDataReportId || quint8(answer.at(kAnswerCommandByte)) != kCmdStatus)
        return false;
    // With busyTest, a busy byte of 1 fails the query even though the read itself worked.
    if (busyTest && quint8(answer.at(kStatusBusyByte)) == 1)
        return false;
    *status = quint8(answer.at(index + 1));
    return true;
}

bool FDeviceEdris::GetStatus(quint8* status, int index)
{
    qDebug() << "GetStatus";
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // Returns true on the first status of 0. A failed query ends the loop at once without
    // retrying. After kStatusQueries non-zero answers the result is false, with the last status
    // left in *status.
    for (int query = 0; query < kStatusQueries; ++query) {
        if (!queryStatus(status, index, true))
            return false;
        if (*status == 0)
            return true;
        Platform::sleepMs(kStatusPauseMs);
    }
    return false;
}

// --- the profile image --------------------------------------------------------------------------------------

quint32 FDeviceEdris::profileChecksum(const quint8* image, int first, int end)
{
    return Edris::profileChecksum(image, first, end);
}

bool FDeviceEdris::readImage(QByteArray* image)
{
    // Every read waits kReadPauseMs first, so SetProfileData, which reads before writing, pays
    // this delay too.
    Platform::sleepMs(kReadPauseMs);
    QByteArray answer;
    if (!m_transport.query(kCmdReadProfile, 0, false, &answer))
        return false;
    *image = answer.mid(kDataByte, kImageSize);
    return true;
}

bool FDeviceEdris::getProfileData(quint8* profile)
{
    QByteArray image;
    if (!profile || !readImage(&image))
        return false;
    {
        // m_image always takes the fresh read, even when the checksum test below fails. Sign and
        // adjustment are taken only for checked models, so unchecked models keep 0.
        QMutexLocker lock(&m_stateLock);
        m_image = image;
        if (m_model.checksum.checked) {
            m_sign = quint8(image.at(kSignFlagByte));
            m_adjustment = quint8(image.at(kAdjustmentByte));
        }
    }
    // The profile half is copied out before the checksum test, so the caller's buffer is filled
    // even when the function returns false.
    std::copy(image.constBegin(), image.constBegin() + kProfileSize, reinterpret_cast<char*>(profile));
    if (!m_model.checksum.checked)
        return true;
    // checkProfileChecksum also writes into this local image copy. That copy is dropped on return,
    // and only the verdict is used.
    return checkProfileChecksum(reinterpret_cast<quint8*>(image.data()));
}

bool FDeviceEdris::checkProfileChecksum(quint8* image)
{
    if (!image)
        return false;
    quint8 sign, adjustment;
    {
        QMutexLocker lock(&m_stateLock);
        sign = m_sign;
        adjustment = m_adjustment;
    }
    const ChecksumTest& test = m_model.checksum;
    qint64 sum = profileChecksum(image, kFirstHalfBegin, kFirstChecksumEnd);
    // For example, a first-half sum of 0x1234 with sign 0 and adjustment 0x10 gives 0x1244. A
    // probe byte of 0x44 without byte 19 then gives low 0x00 and high 0x12, and these must equal
    // test.low and test.high.
    sum = sign == 0 ? sum + adjustment : sum - adjustment;
    const qint64 probes = image[kChecksumProbeByte] + (test.withByte19 ? image[kChecksumProbeByte2] : 0);
    const quint8 low = quint8((sum - probes) & 0xFF);
    const quint8 high = quint8((sum >> 8) & 0xFF);
    qDebug("crcNumber VALUE %x %x %x", image[kChecksumProbeByte], low, high);
    // On a mismatch the image is left untouched.
    if (low != test.low || high != test.high)
        return false;
    // These bytes are written before the second checksum is computed, so that checksum sees their
    // final values.
    image[kSignFlagByte] = sign;
    image[kAdjustmentByte] = adjustment;
    image[kZeroByte] = 0;
    const quint32 second = profileChecksum(image, kSecondHalfBegin, kSecondChecksumEnd);
    // The second checksum is stored low byte first; bits above 16 are dropped.
    image[kChecksumLowByte] = quint8(second & 0xFF);
    image[kChecksumHighByte] = quint8((second >> 8) & 0xFF);
    qDebug("ccrNumber %x %x", image[kChecksumHighByte], image[kChecksumLowByte]);
    return true;
}

bool FDeviceEdris::SetProfileData(quint8* profile)
{
    if (!profile || !opened)
        return false;
    QByteArray current(kProfileSize, '\0');
    // Reading the current image also refreshes m_image, sign and adjustment. A read that fails its
    // checksum test stops the write.
    if (!getProfileData(reinterpret_cast<quint8*>(current.data())))
        return false;
    // The device byte always comes from the mouse, whatever the caller's profile holds; this and
    // the lines below change the caller's buffer in place.
    profile[kDeviceByte] = quint8(current.at(kDeviceByte));
    Platform::sleepMs(kWritePauseMs);
    profile[kWriteMarkByte] = 1;
    // Models with fixedCode364 get kOrlanFixedCode's four bytes at kOrlanFixedCodeByte regardless
    // of the caller's profile.
    if (m_model.fixedCode364)
        std::copy(kOrlanFixedCode, kOrlanFixedCode + 4, profile + kOrlanFixedCodeByte);
    // The image read just above is the base; only its first kProfileSize bytes are replaced, and
    // the rest stays as the device had it.
    QByteArray image = deviceImage();
    image.replace(0, kProfileSize, QByteArray(reinterpret_cast<const char*>(profile), kProfileSize));
    qDebug() << "SetProfileData+++++";
    if (m_model.checksum.checked && !checkProfileChecksum(reinterpret_cast<quint8*>(image.data())))
        return false;
    // Only the first kProfileWriteImageBytes bytes of the completed image are sent.
    if (!m_transport.writeBlock(kBlockProfile, 0, kProfileWriteLength, image.left(kProfileWriteImageBytes),
                                kProfileWriteHanded))
        return false;
    Platform::sleepMs(kWritePauseMs);
    // The object's state changes only after the write succeeds, so a refused or failed write
    // leaves profile() at the last accepted profile.
    QMutexLocker lock(&m_stateLock);
    m_image = image;
    m_profile = image.left(kProfileSize);
    return true;
}

bool FDeviceEdris::commitProfile(QByteArray next)
{
    // Anything other than exactly kProfileSize bytes is refused. next is taken by value, so
    // SetProfileData's in-place changes never reach the caller's array.
    if (next.size() != kProfileSize)
        return false;
    return SetProfileData(reinterpret_cast<quint8*>(next.data()));
}

bool FDeviceEdris::editProfile(const std::function<bool(QByteArray&)>& change)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    QByteArray next = profile();
    // The lambda can veto the edit by returning false, and then nothing is written.
    if (!change(next))
        return false;
    return commitProfile(next);
}

// --- DPI ----------------------------------------------------------------------------------------------------

int FDeviceEdris::dpiCodeToValue(quint16 code)
{
    // Unit50 codes count kDpiUnit steps: code 8 reads as 8 * kDpiUnit.
    if (m_model.dpi == DpiCodes::Unit50)
        return int(code) * kDpiUnit;
    // Table models search the value-to-code map by value; a code that is not in the table reads as
    // 0.
    for (auto it = m_dpiTable.cbegin(); it != m_dpiTable.cend(); ++it) {
        if (it.value() == code)
            return it.key();
    }
    return 0;
}

quint16 FDeviceEdris::dpiValueToCode(int value)
{
    if (m_model.dpi == DpiCodes::Unit50)
        return value < 0 || value / kDpiUnit > kMaxDpiCode ? 0 : quint16(value / kDpiUnit);
    return m_dpiTable.value(value, 0);
}

bool FDeviceEdris::validDpiValue(int value)
{
    // 0 is accepted and means the stage's default. Any positive value needs a non-zero code.
    return value == 0 || (value > 0 && dpiValueToCode(value) != 0);
}

QVector<int> FDeviceEdris::getDpiList()
{
    const QByteArray p = profile();
    QVector<int> values;
    for (int stage = 0; stage < m_model.stages; ++stage)
        values << dpiCodeToValue(quint16(quint8(p.at(kDpiXHighByte + stage)) << 8 | quint8(p.at(kDpiXLowByte + stage))));
    return values;
}

bool FDeviceEdris::planDpi(const QVector<int>& values, const QVector<bool>& enable, QVector<int>* stored,
                           QMap<int, int>* defaults)
{
    if (values.size() > m_model.stages) {
        qDebug() << "[Error] setDpiList: more stages than the mouse has" << values.size();
        return false;
    }
    QVector<int> kept;
    int dropped = 0;
    for (int i = 0; i < values.size(); ++i) {
        const int value = values.at(i);
        // Validity is checked before the switch, so even a switched-off stage's value must have a
        // code.
        if (!validDpiValue(value)) {
            qDebug() << "[Error] setDpiList: no code for" << value;
            return false;
        }
        // A stage the DPI model does not switch is on.
        if (i < enable.size() && !enable.at(i)) {
            ++dropped;
            continue;
        }
        // A value of 0 takes the model's default for that stage. The defaults map records the
        // original index and the value filled in.
        if (value == 0) {
            kept << m_model.stageDefaults[i];
            defaults->insert(i, m_model.stageDefaults[i]);
        } else {
            kept << value;
        }
    }
    // Switched-off stages go to the end as zeros, so the stages that stay on move up. For example,
    // {400, 800, 1600} with {true, false, true} stores {400, 1600, 0}.
    kept += QVector<int>(dropped, 0);
    *stored = kept;
    return true;
}

void FDeviceEdris::storeDpi(QByteArray& p, const QVector<int>& values)
{
    // At most kDpiStages stages are written, and X and Y always get the same code.
    for (int i = 0; i < values.size() && i < kDpiStages; ++i) {
        const quint16 code = dpiValueToCode(values.at(i));
        p[kDpiXLowByte + i] = p[kDpiYLowByte + i] = char(code & 0xFF);
        p[kDpiXHighByte + i] = p[kDpiYHighByte + i] = char(code >> 8);
    }
}

bool FDeviceEdris::setDpiList(const QVector<int>& values)
{
    // The switches come from the session's copy of the UI state.
    return setDpiStages(values, m_session.uiState().dpiEnable);
}

int FDeviceEdris::getDpiStagesOn()
{
    // A stage switched off holds 0 (see planDpi).
    const QVector<int> values = getDpiList();
    return int(std::count_if(values.cbegin(), values.cend(), [](int value) { return value != 0; }));
}

int FDeviceEdris::dpiStageDefault(int stage) const
{
    // An out-of-range stage gives 0.
    return stage >= 0 && stage < m_model.stages ? m_model.stageDefaults[stage] : 0;
}

bool FDeviceEdris::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    QVector<int> stored;
    QMap<int, int> defaults;
    if (!planDpi(values, enable, &stored, &defaults))
        return false;
    QByteArray next = profile();
    storeDpi(next, stored);
    MouseModelChange shown;
    // The filled-in defaults reach the DPI model only if the commit succeeds, since finish
    // receives the write's result.
    shown.dpiStages = defaults;
    op.onSuccess(shown);
    return op.finish(commitProfile(next));
}

// --- report rate --------------------------------------------------------------------------------------------

int FDeviceEdris::getReportRate()
{
    QMutexLocker lock(&m_stateLock);
    return quint8(m_profile.at(kReportRateByte));
}

bool FDeviceEdris::setReportRate(const int& rate)
{
    // The rate is a single profile byte, so only 0 to 255 is accepted.
    if (rate < 0 || rate > 0xFF)
        return false;
    return editProfile([rate](QByteArray& p) {
        p[kReportRateByte] = char(rate);
        return true;
    });
}

// --- light --------------------------------------------------------------------------------------------------

int FDeviceEdris::getLightModel(int zone)
{
    if (!validZone(zone))
        return -1;
    QMutexLocker lock(&m_stateLock);
    const quint8 main = quint8(m_profile.at(kMainEffectByte));
    // While the main zone holds the both-zones effect, the wheel reports that effect too, whatever
    // its own byte says.
    if (zone == kWheelZone && main == kLightEffectCodes[kEffectBothZones])
        return kEffectBothZones;
    return effectOfCode(quint8(m_profile.at(zone == kMainZone ? kMainEffectByte : kWheelEffectByte)));
}

int FDeviceEdris::getLightSpeed(int zone)
{
    if (!validZone(zone))
        return -1;
    QMutexLocker lock(&m_stateLock);
    // Speed is stored inverted as kSpeedBase minus the speed, and reading subtracts the stored
    // byte from kSpeedBase.
    return kSpeedBase - quint8(m_profile.at(lightBlockOf(zone) + kLightSpeedOffset));
}

int FDeviceEdris::getLightBrightness(int zone)
{
    if (!validZone(zone))
        return -1;
    QMutexLocker lock(&m_stateLock);
    return quint8(m_profile.at(zone == kMainZone ? kMainBrightnessByte : kWheelBrightnessByte));
}

QMap<QString, int> FDeviceEdris::getRGB(int zone)
{
    if (!validZone(zone))
        return {};
    QMutexLocker lock(&m_stateLock);
    // r, g and b are three consecutive bytes starting at kLightRedOffset of the zone's block.
    const int base = lightBlockOf(zone) + kLightRedOffset;
    return {{QStringLiteral("r"), quint8(m_profile.at(base))},
            {QStringLiteral("g"), quint8(m_profile.at(base + 1))},
            {QStringLiteral("b"), quint8(m_profile.at(base + 2))}};
}

const QVariantMap FDeviceEdris::lightItem(const MouseUiState& ui, int zone)
{
    // An out-of-range zone gives an empty map, so the item lookups in setLightModel fall back to
    // the image's bytes.
    return zone >= 0 && zone < ui.lightZones.size() ? ui.lightZones.at(zone) : QVariantMap();
}

bool FDeviceEdris::setLightModel(const int& effect, int zone)
{
    qDebug() << "setMouseLightMode:" << effect;
    if (effect < 0 || effect >= kLightEffects || !validZone(zone))
        return false;
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    QByteArray next = profile();
    // The zone's light item gives the brightness and speed that go with the effect (the image's when there
    // is no item).
    auto apply = [&](int z) {
        const QVariantMap item = lightItem(op.ui(), z);
        const int block = lightBlockOf(z);
        const int effectByte = z == kMainZone ? kMainEffectByte : kWheelEffectByte;
        const int brightnessByte = z == kMainZone ? kMainBrightnessByte : kWheelBrightnessByte;
        const int brightness = item.value(QStringLiteral("brightness"), quint8(next.at(brightnessByte))).toInt();
        const int speed = item.value(QStringLiteral("speed"), kSpeedBase - quint8(next.at(block + kLightSpeedOffset)))
                              .toInt();
        // No-colour-blend clears the block's second effect byte, and the marked effect sets the
        // fourth effect byte. Other effects leave both bytes unchanged.
        if (effect == kEffectNoColourBlend)
            next[block + kLightClearEffect2Offset] = 0;
        if (effect == kEffectMarked)
            next[block + kLightEffect4Offset] = char(kEffect4Mark);
        next[effectByte] = char(kLightEffectCodes[effect]);
        // Brightness is clamped to a byte, and speed to 0..kSpeedMax before inverting, so
        // out-of-range UI values still store within range.
        next[brightnessByte] = char(qBound(0, brightness, 0xFF));
        next[block + kLightSpeedOffset] = char(kSpeedBase - qBound(0, speed, kSpeedMax));
    };
    // wasBoth is read before apply overwrites the main effect byte.
    const bool wasBoth = quint8(next.at(kMainEffectByte)) == kLightEffectCodes[kEffectBothZones];
    bool otherFollows = false;
    if (effect == kEffectBothZones) {
        // The both-zones effect lives in the main zone's bytes.
        apply(kMainZone);
        otherFollows = true;
    } else {
        apply(zone);
        // Leaving the both-zones effect writes the new effect into the other zone as well, so
        // neither zone keeps the old shared effect.
        if (wasBoth) {
            apply(zone == kMainZone ? kWheelZone : kMainZone);
            otherFollows = true;
        }
    }
    if (otherFollows) {
        // The other zone's item takes the effect and its light section goes into the current profile.
        const int other = zone == kWheelZone ? kMainZone : kWheelZone;
        MouseModelChange shown;
        shown.zones << MouseModelChange::Zone::effectOf(other == kMainZone ? 0 : 1, effect);
        shown.savedSections << qMakePair(other == kMainZone ? kMainLightSection : kWheelLightSection, -1);
        op.onSuccess(shown);
    }
    return op.finish(commitProfile(next));
}

bool FDeviceEdris::setLightSpeed(const int& speed, int zone)
{
    if (!validZone(zone) || speed < 0 || speed > kSpeedMax)
        return false;
    return editProfile([speed, zone](QByteArray& p) {
        // For example, speed 3 stores kSpeedBase - 3.
        p[lightBlockOf(zone) + kLightSpeedOffset] = char(kSpeedBase - speed);
        return true;
    });
}

bool FDeviceEdris::setLightBrightness(const int& brightness, int zone)
{
    if (!validZone(zone) || brightness < 0 || brightness > 0xFF)
        return false;
    return editProfile([brightness, zone](QByteArray& p) {
        p[zone == kMainZone ? kMainBrightnessByte : kWheelBrightnessByte] = char(brightness);
        return true;
    });
}

bool FDeviceEdris::setRGB(const QMap<QString, int>& rgb, int zone)
{
    const QString keys[] = {QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("b")};
    if (!validZone(zone))
        return false;
    for (const QString& key : keys) {
        // r, g and b must all be present and within 0..255; a missing key fails rather than
        // defaulting to 0.
        if (!rgb.contains(key) || rgb.value(key) < 0 || rgb.value(key) > 0xFF) {
            qDebug() << "[ERROR] setRGB";
            return false;
        }
    }
    // Capturing rgb and keys by reference works because editProfile calls the lambda before
    // returning.
    return editProfile([&rgb, &keys, zone](QByteArray& p) {
        const int block = lightBlockOf(zone);
        for (int i = 0; i < 3; ++i)
            p[block + kLightRedOffset + i] = char(rgb.value(keys[i]));
        // Setting a colour also zeroes the block's clear byte and second effect byte.
        p[block + kLightClearOffset] = 0;
        p[block + kLightClearEffect2Offset] = 0;
        return true;
    });
}

// --- OLED settings ------------------------------------------------------------------------------------------

int FDeviceEdris::getOLEDLightIntensity()
{
    QMutexLocker lock(&m_stateLock);
    return quint8(m_profile.at(kOledIntensityByte));
}

bool FDeviceEdris::setOLEDLightIntensity(const int& intensity)
{
    if (intensity < 0 || intensity > 0xFF)
        return false;
    return editProfile([intensity](QByteArray& p) {
        p[kOledIntensityByte] = char(intensity);
        return true;
    });
}

int FDeviceEdris::getCurrentPicIndex()
{
    QMutexLocker lock(&m_stateLock);
    const quint8 code = quint8(m_profile.at(kPictureCodeByte));
    // A code missing from kPictureCodes gives kUnknownPictureIndex.
    for (const PictureCodeRow& row : kPictureCodes) {
        if (row.code == code)
            return row.index;
    }
    return kUnknownPictureIndex;
}

bool FDeviceEdris::setCurrentPicIndex(const int& index)
{
    // An index not found in kPictureCodes writes the first row's code; if several rows share an
    // index, the last one wins.
    quint8 code = kPictureCodes[0].code;
    for (const PictureCodeRow& row : kPictureCodes) {
        if (row.index == index)
            code = row.code;
    }
    static_assert(kPictureCodes[0].index == kDefaultPictureIndex, "an unknown index writes the first code");
    return editProfile([code](QByteArray& p) {
        p[kPictureCodeByte] = char(code);
        return true;
    });
}
