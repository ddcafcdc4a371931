/*
 * Implements the Dunmor feature-report mouse on top of DunmorTransport. Each public operation
 * takes the session's operation lock through MouseOperation and runs a short script through the
 * transport. Replies are decoded with the DunmorProtocol tables. Queries send one command and read
 * one feature reply, while DPI stages travel as a page of codes on the input and output reports.
 * Model subclasses reuse readDpiPage, dpiListOfPage and writeDpiStages with their own code tables.
 * The last light speed sent is kept under m_stateLock, so that a read-back of the mouse's coarser
 * parameter can return the speed that was chosen.
 */
#include "devices/mouse/featurereport/KDeviceDunmor.h"

#include "common/DeviceIds.h"
#include "devices/mouse/featurereport/DunmorProtocol.h"
#include "hid/HCommunicateManager.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/sys/PlatformTime.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

using namespace Dunmor;

namespace {

// Zone 0 maps to 0 and every other zone to 1, so each per-zone fallback table needs two entries.
int zoneIndex(int zone)
{
    return zone == 0 ? 0 : 1;
}

} // namespace

KDeviceDunmor::KDeviceDunmor(QObject* parent)
    : KDeviceDunmor(DeviceIds::kDunmor, parent)
{
}

KDeviceDunmor::KDeviceDunmor(quint16 pid, QObject* parent)
    // Each model reads its own document.
    : MouseSessionDevice(DeviceIds::resourcePath(DeviceIds::find(pid), "Layout.json"), parent)
    , m_pid(pid)
{
    // Macro slots 1 to kMacroSlots start at -1.
    for (int slot = 1; slot <= kMacroSlots; ++slot)
        m_macroSlots.insert(slot, -1);
    // The transport uses the communicator's shared mutex, so its scripts never interleave with the
    // image mouse's exchanges, which lock the same mutex.
    m_transport.setMutex(HCommunicateManager::instance()->getMutex());
}

KDeviceDunmor::~KDeviceDunmor() = default;

// --- opening --------------------------------------------------------------------------------------------------

bool KDeviceDunmor::initDevice()
{
    // The channel is replaced only while no operation uses it; the GUI thread never waits for one.
    MouseOperation op(m_session);
    if (!op.isHeld()) {
        // When the operation lock is taken by another caller, an already open channel still counts
        // as opened.
        if (m_channel && m_channel->isOpened())
            return opened = true;
        qWarning() << "[ERROR] init device: the device is busy, try again";
        return false;
    }
    opened = openChannel();
    qDebug() << "[INFO] init device" << opened;
    return opened;
}

bool KDeviceDunmor::openChannel()
{
    if (m_channel)
        m_channel->deleteLater();
    m_channel = new KHID::KUSBDevice(this);
    // The transport is pointed at the new channel before the channel is opened; while it is
    // closed, exchange refuses every script.
    m_transport.setChannel(m_channel);
    KHID::KUSBDevice* channel = m_channel;
    return openOffGuiThread({channel}, [this, channel] {
        return channel->openArriving(DeviceIds::kVendorId, m_pid, kUsage, kUsagePage, kFeatureReportLength);
    });
}

int KDeviceDunmor::getMacroBufferSize()
{
    return kMacroBufferSize;
}

// --- exchanges ------------------------------------------------------------------------------------------------

bool KDeviceDunmor::query(std::initializer_list<quint8> command, QByteArray* reply)
{
    QList<QByteArray> results;
    // Exactly one result is expected: the reply step.
    if (!m_transport.exchange({DunmorTransport::command(command), DunmorTransport::reply()}, &results)
        || results.size() != 1)
        return false;
    *reply = results.first();
    // readReply keeps at most kCommandSize bytes. Requiring exactly that many makes every index
    // below kCommandSize valid for the callers' reply.at.
    return reply->size() == kCommandSize;
}

bool KDeviceDunmor::send(std::initializer_list<quint8> command)
{
    // A command-only script: success means only that the feature report was sent.
    return m_transport.exchange({DunmorTransport::command(command)});
}

// --- firmware, DPI --------------------------------------------------------------------------------------------

int KDeviceDunmor::getFwVersion()
{
    MouseOperation op(m_session);
    QByteArray reply;
    if (!op.isHeld() || !query({kCmdGetFwVersion}, &reply))
        return 0;
    // For example, major 1 and minor 2 give 258; any failure gives 0.
    return quint8(reply.at(kReplyFwMajor)) * 256 + quint8(reply.at(kReplyFwMinor));
}

int KDeviceDunmor::getDpiIndex()
{
    MouseOperation op(m_session);
    QByteArray reply;
    if (!op.isHeld() || !query({kCmdGetDpiIndex, kProfileByte}, &reply))
        return 0;
    // A failed query also returns 0, the same as stage 0.
    return quint8(reply.at(kReplyDpiIndex));
}

bool KDeviceDunmor::setDpiIndex(const int& index)
{
    // Out-of-range stages are refused before the operation lock is taken.
    if (index < 0 || index >= kMaxDpiCodes) {
        qDebug() << "[ERROR] setDpiIndex: no such stage" << index;
        return false;
    }
    MouseOperation op(m_session);
    return op.isHeld() && send({kCmdSetDpiIndex, kProfileByte, quint8(index)});
}

bool KDeviceDunmor::readDpiPage(QByteArray* page)
{
    QList<QByteArray> results;
    int failed = 0;
    // Command, reply, page read: the page is results[1] because the reply is results[0]. failed at
    // 0 or 1 means the feature side failed, 2 the page read.
    if (!m_transport.exchange({DunmorTransport::command({kCmdGetDpiList, kProfileByte}), DunmorTransport::reply(),
                               DunmorTransport::readPage(kDpiPageReadSize)},
                              &results, &failed)) {
        qDebug() << (failed <= 1 ? "[ERROR] getDpiList: mDevice->readFeature" : "[ERROR] getDpiList: mDevice->readData");
        return false;
    }
    *page = results.value(1);
    // The page must be long enough for dpiListOfPage to scan up to kDpiPageScan.
    return page->size() >= kDpiPageScan;
}

// Scanning does not stop at the end mark: every zero byte below kDpiPageScan adds a 0 at the end.
// For example, bytes code A, 0, code B, end mark, then zeros give dpi(A), dpi(B), then one 0 for
// each zero byte. Codes that decode to 0 or less are dropped.
QVector<int> KDeviceDunmor::dpiListOfPage(const QByteArray& page, int (*dpiFromCode)(int)) const
{
    // Byte 0 is the report id, never a stage. A zero byte is a stage without a value: it is reported after the
    // stages that have one.
    QVector<int> values;
    int zeros = 0;
    for (int i = 1; i < kDpiPageScan && i < page.size(); ++i) {
        const quint8 code = quint8(page.at(i));
        if (code == 0)
            ++zeros;
        else if (code != kDpiEndMark && dpiFromCode(code) > 0)
            values << dpiFromCode(code);
    }
    for (int i = 0; i < zeros; ++i)
        values << 0;
    return values;
}

QVector<int> KDeviceDunmor::getDpiList()
{
    MouseOperation op(m_session);
    QByteArray page;
    if (!op.isHeld() || !readDpiPage(&page))
        return QVector<int>();
    return dpiListOfPage(page, [](int code) { return Dunmor::dpiFromCode(code); });
}

bool KDeviceDunmor::writeDpiPage(const QVector<quint8>& codes)
{
    // A page carries 1 to kMaxDpiCodes codes.
    if (codes.isEmpty() || codes.size() > kMaxDpiCodes) {
        qDebug() << "[ERROR] setDpiList: a page holds 1 to" << kMaxDpiCodes << "stages, not" << codes.size();
        return false;
    }
    // The page is zero-filled. Byte 0 is the report id, the codes start at byte 1, and the end
    // mark follows the last code. For example, three codes fill bytes 1 to 3 and put the end mark
    // at byte 4.
    QByteArray page(kPageSize, '\0');
    page[0] = char(m_transport.reportId());
    int at = 1;
    for (quint8 code : codes)
        page[at++] = char(code);
    page[at] = char(kDpiEndMark);
    int failed = 0;
    // failed at 0 means the command, or a closed channel; 1 means the page write.
    if (!m_transport.exchange({DunmorTransport::command({kCmdSetDpiList, kProfileByte, kDpiListArg1, kDpiListArg2}),
                               DunmorTransport::writePage(page)},
                              nullptr, &failed)) {
        qDebug() << (failed == 0 ? "[ERROR] setDpiList: mDevice->sendFeature" : "[ERROR] setDpiList: mDevice->writeData");
        return false;
    }
    return true;
}

bool KDeviceDunmor::setDpiList(const QVector<int>& values)
{
    // The session's UI switches choose which stages go into the page.
    return setDpiStages(values, m_session.uiState().dpiEnable);
}

int KDeviceDunmor::getDpiStagesOn()
{
    // The page holds the switched-on stages only.
    const QVector<int> values = getDpiList();
    if (values.isEmpty())
        return -1;
    // Counts the non-zero values; -1 when the list could not be read or is empty.
    return int(std::count_if(values.cbegin(), values.cend(), [](int value) { return value != 0; }));
}

bool KDeviceDunmor::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    return writeDpiStages(values, enable, [](int, int value, MouseOperation&) { return codeFromDpi(value); });
}

// The operation is held from building the codes to the end of the write, and op.finish is given
// the write's outcome. Disabled stages and stages whose code is 0 are left out, so the page holds
// only switched-on stages that have a code.
bool KDeviceDunmor::writeDpiStages(const QVector<int>& values, const QVector<bool>& enable, const StageCode& stageCode)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // More values than switches are refused; extra switches beyond the values are ignored.
    if (values.size() > enable.size()) {
        qDebug() << "[ERROR] setDpiList: more values than stage switches" << values.size() << enable.size();
        return false;
    }
    QVector<quint8> codes;
    for (int i = 0; i < values.size(); ++i) {
        if (!enable.at(i))
            continue;
        const quint8 code = stageCode(i, values.at(i), op);
        if (code > 0)
            codes << code;
    }
    return op.finish(writeDpiPage(codes));
}

// --- report rate ----------------------------------------------------------------------------------------------

bool KDeviceDunmor::readReportRate(int* rate)
{
    QByteArray reply;
    if (!query({kCmdGetReportRate}, &reply))
        return false;
    *rate = rateFromInterval(quint8(reply.at(kReplyInterval)));
    return true;
}

int KDeviceDunmor::getReportRate()
{
    MouseOperation op(m_session);
    int rate = 0;
    if (!op.isHeld() || !readReportRate(&rate))
        return 0;
    return rate;
}

bool KDeviceDunmor::setReportRate(const int& rate)
{
    // rate is an index into kReportInterval, not a rate in hertz.
    if (rate < 0 || rate >= kReportRates)
        return false;
    MouseOperation op(m_session);
    return op.isHeld() && send({kCmdSetReportRate, kReportInterval[rate]});
}

// --- light ----------------------------------------------------------------------------------------------------

int KDeviceDunmor::getLightModel(int zone)
{
    MouseOperation op(m_session);
    QByteArray reply;
    // The per-zone fallback mode is returned both when the query fails and when the effect maps to
    // no mode.
    if (op.isHeld() && query({kCmdGetLight, kProfileByte}, &reply)) {
        const int mode = modeOfEffect(quint8(reply.at(kReplyEffect)));
        if (mode >= 0)
            return mode;
    }
    return kFallbackLightMode[zoneIndex(zone)];
}

int KDeviceDunmor::getLightSpeed(int)
{
    MouseOperation op(m_session);
    QByteArray reply;
    if (!op.isHeld() || !query({kCmdGetLight, kProfileByte}, &reply))
        return 0;
    const quint8 effect = quint8(reply.at(kReplyEffect));
    const quint8 parameter = quint8(reply.at(kReplyParameter));
    const int mode = modeOfEffect(effect);
    if (!modeHasSpeed(mode))
        return 0;   // no speed, or an effect the mouse should not report
    // The mouse holds the speed on its own, coarser scale: the speed set last is kept while the mouse still
    // holds what carried it, any other parameter is read on the user's scale.
    QMutexLocker lock(&m_stateLock);
    // The kept speed is returned only while both the effect and the parameter equal the ones last
    // sent; otherwise the parameter is converted on the user's scale.
    if (m_speedSent.effect == effect && m_speedSent.parameter == parameter)
        return m_speedSent.speed;
    return speedOfParameter(mode, parameter);
}

bool KDeviceDunmor::holdsLightSpeed(int speed, int)
{
    MouseOperation op(m_session);
    QByteArray reply;
    // Returns false for an out-of-range speed or a failed query.
    if (speed < 0 || speed > kSpeedMax || !op.isHeld() || !query({kCmdGetLight, kProfileByte}, &reply))
        return false;
    // The mouse holds the speed when setting it would send the parameter it holds, or when breathing chosen
    // with it sent the speed itself.
    const int mode = modeOfEffect(quint8(reply.at(kReplyEffect)));
    // An effect without a speed holds only speed 0.
    if (!modeHasSpeed(mode))
        return speed == 0;
    const int held = quint8(reply.at(kReplyParameter));
    return speedParameter(mode, speed) == held || (isWholeBreathingSpeed(mode, held) && held == speed);
}

int KDeviceDunmor::getLightBrightness(int zone)
{
    MouseOperation op(m_session);
    QByteArray reply;
    if (!op.isHeld() || !query({kCmdGetLight, kProfileByte}, &reply))
        return kFallbackBrightness[zoneIndex(zone)];
    // Returns the brightness only while the mouse runs the brightness mode's effect; otherwise
    // kFallbackBrightnessUnset. A failed query gives the per-zone fallback instead.
    return quint8(reply.at(kReplyEffect)) == kEffectOfMode[kBrightnessMode] ? quint8(reply.at(kReplyParameter))
                                                                            : kFallbackBrightnessUnset;
}

QMap<QString, int> KDeviceDunmor::getRGB(int zone)
{
    MouseOperation op(m_session);
    QByteArray reply;
    // A failed query returns the per-zone fallback colour instead of failing.
    if (!op.isHeld() || !query({kCmdGetRgb, kProfileByte}, &reply)) {
        const int* rgb = kFallbackRgb[zoneIndex(zone)];
        return {{QStringLiteral("r"), rgb[0]}, {QStringLiteral("g"), rgb[1]}, {QStringLiteral("b"), rgb[2]}};
    }
    return {{QStringLiteral("r"), quint8(reply.at(kReplyRed))},
            {QStringLiteral("g"), quint8(reply.at(kReplyGreen))},
            {QStringLiteral("b"), quint8(reply.at(kReplyBlue))}};
}

bool KDeviceDunmor::sendLight(quint8 effect, quint8 parameter, quint8 flag)
{
    // Sent after the profile byte in the order effect, parameter, flag.
    return send({kCmdSetLight, kProfileByte, effect, parameter, flag});
}

void KDeviceDunmor::keepSpeed(int effect, int parameter, int speed)
{
    QMutexLocker lock(&m_stateLock);
    // Taken under m_stateLock because getLightSpeed reads this from another operation.
    m_speedSent = {effect, parameter, speed};
}

bool KDeviceDunmor::setLightModel(const int& mode, int)
{
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // Zone 0's UI settings supply the speed for mode 2 and the brightness for mode 3.
    const QVariantMap logo = op.ui().lightZones.value(0);
    LightCommand c = kLightOff;
    switch (mode) {
    case 1:
        c = kLightMode1;
        break;
    case 2: {
        const int speed = logo.value(QStringLiteral("speed")).toInt();
        // A speed of 0 or less becomes kDefaultSpeed; larger speeds are capped at 0xFF. For
        // example, 300 is sent as 255.
        c = {kEffectOfMode[2], quint8(speed > 0 ? qMin(speed, 0xFF) : kDefaultSpeed), kBreathingFlag};
        break;
    }
    case 3: {
        const int brightness = logo.value(QStringLiteral("brightness")).toInt();
        c = {kEffectOfMode[3], quint8(brightness > 0 ? qMin(brightness, 0xFF) : kDefaultBrightness), kBreathingFlag};
        break;
    }
    case 4:
        c = kLightMode4;
        break;
    case 5:
        c = kLightMode5;
        break;
    default:
        break;
    }
    // Any mode other than 1 to 5 sends kLightOff.
    if (!sendLight(c.effect, c.parameter, c.flag))
        return false;
    // Breathing takes the light item's speed as it is (as the speed itself); the other effects carry none of
    // the user's.
    if (mode == 2 && c.parameter <= kSpeedMax)
        keepSpeed(c.effect, c.parameter, c.parameter);
    else
        keepSpeed(-1, -1, 0);
    // The mouse forgets its report rate with a new effect: it is written again, but only as the mouse said it.
    int rate = 0;
    // If the rate cannot be read, none is sent, and the call still returns true because the light
    // itself was sent.
    if (readReportRate(&rate))
        send({kCmdSetReportRate, kReportInterval[rate]});
    return true;
}

bool KDeviceDunmor::setLightSpeed(const int& speed, int)
{
    if (speed < 0 || speed > kSpeedMax)
        return false;
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The speed rides on the current effect; without knowing it nothing is sent.
    QByteArray reply;
    // mode is -1 both when the query fails and when the effect maps to no mode.
    const int mode = query({kCmdGetLight, kProfileByte}, &reply) ? modeOfEffect(quint8(reply.at(kReplyEffect))) : -1;
    if (mode < 0) {
        qDebug() << "[ERROR] setLightSpeed: the light mode cannot be read";
        return false;
    }
    // The speed is converted to the mode's own parameter, and the pair is kept so that
    // getLightSpeed can return the speed itself.
    if (modeHasSpeed(mode)) {
        const quint8 parameter = quint8(speedParameter(mode, speed));
        if (!sendLight(kEffectOfMode[mode], parameter, kSpeedFlag[mode]))
            return false;
        keepSpeed(kEffectOfMode[mode], parameter, speed);
        return true;
    }
    // Modes without a speed resend their effect, so the call still writes to the mouse.
    switch (mode) {
    case 0:
        return sendLight(kLightOff.effect, kLightOff.parameter, kLightOff.flag);
    case 1:
        return sendLight(kLightMode1.effect, kLightMode1.parameter, kLightMode1.flag);
    case 3:
        // This effect's parameter is the brightness, which a speed leaves as it is.
        return sendLight(kEffectOfMode[3], quint8(reply.at(kReplyParameter)), kBreathingFlag);
    // Any other mode sends the light off.
    default:
        qDebug() << "[Error] There is no such color";
        return sendLight(kLightOff.effect, kLightOff.parameter, kLightOff.flag);
    }
}

bool KDeviceDunmor::setLightBrightness(const int& brightness, int)
{
    if (brightness < 0 || brightness > kBrightnessMax)
        return false;
    MouseOperation op(m_session);
    if (!op.isHeld())
        return false;
    // The brightness applies only while UI zone 0 is in the brightness mode; otherwise nothing is
    // sent and true is returned.
    if (op.ui().lightZones.value(0).value(QStringLiteral("model")).toInt() != kBrightnessMode) {
        qDebug() << "Dunmor setLightBrightness error";
        return true;
    }
    return sendLight(kEffectOfMode[kBrightnessMode], quint8(brightness), kBreathingFlag);
}

bool KDeviceDunmor::setRGB(const QMap<QString, int>& rgb, int)
{
    const QString keys[] = {QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("b")};
    for (const QString& key : keys) {
        // All three keys must be present, each from 0 to 255.
        if (!rgb.contains(key) || rgb.value(key) < 0 || rgb.value(key) > 0xFF) {
            qDebug() << "[ERROR] setRGB";
            return false;
        }
    }
    MouseOperation op(m_session);
    // The bytes go out as green, red, blue. For example, r 255, g 0, b 10 are sent as 0, 255, 10.
    return op.isHeld()
        && send({kCmdSetRgb, kProfileByte, quint8(rgb.value(keys[1])), quint8(rgb.value(keys[0])),
                 quint8(rgb.value(keys[2]))});
}

// --- for tests ------------------------------------------------------------------------------------------------

QByteArray KDeviceDunmor::slotCodes() const
{
    // Copies are taken under the state lock so that tests read consistent values.
    QMutexLocker lock(&m_stateLock);
    return m_slotCodes;
}

QMap<int, int> KDeviceDunmor::macroSlots() const
{
    QMutexLocker lock(&m_stateLock);
    return m_macroSlots;
}
