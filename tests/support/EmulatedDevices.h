/*
 * Puts each simulated device family behind one interface. EmulatedBase keeps a factory function
 * and builds a new emulator on every plugFresh, so each plug starts from factory state. Each
 * family's decoded reads the emulator's stored settings back into a map of text and numbers that
 * tests compare with expected values. join and digest shorten lists and binary blobs for those
 * messages. decoded dereferences the current emulator, so it needs a plugFresh first and no unplug
 * since.
 */
#pragma once

#include "common/DeviceIds.h"
#include "common/keys/KKey.h"
#include "sim/keyboard/SimQuenbyKeyboard.h"
#include "sim/mouse/featurereport/SimFeatureReportMouse.h"
#include "sim/mouse/register/SimRegisterMouse.h"
#include "sim/mouse/twocollection/SimTwoCollectionMouse.h"
#include "sim/mouse/twopage/SimTwoPageMouse.h"

#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class SimBus;

// One device of a family on the simulated bus: a fresh emulator (factory state) plugged on demand, and what
// the emulator decodes of what it received, field by field ("dpi", "stage", "report", "light", "keys",
// "picture", "power"), as text a failure message can show.
class Emulated
{
public:
    virtual ~Emulated() = default;
    virtual bool plugFresh(SimBus* bus) = 0;
    virtual void unplug() = 0;
    virtual QVariantMap decoded() const = 0;
};

// Comma-separated with no spaces; an empty list gives an empty string.
inline QString join(const QList<int>& values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts.join(QLatin1Char(','));
}

// Keeps only the first 12 hex digits of the SHA-1, so messages stay short.
inline QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
}

template <typename Emulator>
class EmulatedBase : public Emulated
{
public:
    explicit EmulatedBase(std::function<Emulator*()> make) : m_make(std::move(make)) {}
    bool plugFresh(SimBus* bus) override
    {
        // m_make runs before the old emulator is destroyed, so both exist briefly. The result is
        // whatever the new emulator's plug answers.
        m_emulator.reset(m_make());
        return m_emulator->plug(bus);
    }
    // Destroying the emulator is the whole unplug here.
    void unplug() override { m_emulator.reset(); }
    // The emulator plugged last; null before the first plug and after unplug.
    Emulator* emulator() const { return m_emulator.get(); }

protected:
    std::function<Emulator*()> m_make;
    std::unique_ptr<Emulator> m_emulator;
};

class EmulatedKeyboard : public EmulatedBase<SimQuenbyKeyboard>
{
public:
    explicit EmulatedKeyboard(quint16 pid) : EmulatedBase([pid] { return new SimQuenbyKeyboard(pid); }) {}
    QVariantMap decoded() const override
    {
        // Reads the emulator plugged last, so one must exist.
        const SimQuenbyKeyboard& k = *m_emulator;
        QStringList keys;
        const QMap<int, SimKeyFunction> functions = k.keyFunctions();
        // QMap iterates keys in ascending order, so the text is the same on every run.
        for (auto it = functions.cbegin(); it != functions.cend(); ++it)
            keys << QString::number(it.key()) + '=' + it.value().toString();
        QStringList colours;
        // One hex colour per key, from the first keyboard key to KKeyLast inclusive.
        for (int key = KKeyKeyboardFirst; key <= KKeyLast; ++key)
            colours << QString::fromLatin1(k.keyColorOfKey(key).toHex());
        // The wired model's per-key light levels, as the keyboard stores them.
        QStringList levels;
        // The RGB model gives no levels, so its keyLevels entry is empty.
        for (int position = 0; !k.isRgb() && position < 128; ++position)
            levels << QString::number(k.keyBrightnessAt(position));
        // The light registers of the model (the RGB model keeps its own, with a colour).
        const QByteArray light = k.isRgb() ? k.memory(0xA081, 8) : k.memory(0xA041, 13);
        return {{"keys", keys.join(' ')}, {"light", QString::fromLatin1(light.toHex())}, {"keyColours", colours.join(' ')},
                {"keyLevels", levels.join(' ')}};
    }
};

class EmulatedRegisterMouse : public EmulatedBase<SimRegisterMouse>
{
public:
    // A wireless model answers through the receiver.
    explicit EmulatedRegisterMouse(quint16 pid)
        : EmulatedBase([pid] {
              // A pid with no known model is treated as wired.
              const DeviceIds::Model* model = DeviceIds::find(pid);
              const bool wireless = model && model->link == DeviceIds::Link::Wireless;
              return new SimRegisterMouse(pid, wireless ? SimRegister::kAddressReceiver : SimRegister::kAddressWired);
          })
    {
    }
    QVariantMap decoded() const override
    {
        const SimRegisterMouse& m = *m_emulator;
        QStringList keys;
        // Every key from 0 to KKeyMouseLast appears, changed or not.
        for (int key = 0; key <= KKeyMouseLast; ++key)
            keys << QString::number(key) + '=' + m.buttonFunction(key).toString();
        const SimRegisterMouse::Colour c = m.zoneColour(0);
        // stage is the current index over the highest; for example, index 2 and highest 4 give
        // 2/4.
        return {{"dpi", join(m.dpiStages())},
                {"stage", QString("%1/%2").arg(m.dpiIndex()).arg(m.dpiHighestIndex())},
                {"report", m.reportRateChoice()},
                {"light", QString("%1 %2 %3 %4,%5,%6").arg(m.lightMode()).arg(m.lightSpeedCode()).arg(m.lightBrightness())
                              .arg(c.r).arg(c.g).arg(c.b)},
                {"keys", keys.join(' ')},
                {"picture", digest(m.picture())},
                {"power", m.powerSaving()}};
    }
};

class EmulatedFeatureReportMouse : public EmulatedBase<SimFeatureReportMouse>
{
public:
    explicit EmulatedFeatureReportMouse(quint16 pid) : EmulatedBase([pid] { return new SimFeatureReportMouse(pid); }) {}
    QVariantMap decoded() const override
    {
        const SimFeatureReportMouse& m = *m_emulator;
        QStringList keys;
        for (int key = 0; key <= KKeyMouseLast; ++key)
            keys << QString("%1=%2:%3").arg(key).arg(m.keyFunction(key)).arg(QString::fromLatin1(m.keyCode(key).toHex()));
        return {{"dpi", join(m.dpiValues())},
                {"stage", QString("%1 %2").arg(m.dpiStage()).arg(QString::fromLatin1(m.dpiPage().toHex()))},
                {"report", m.reportInterval()},
                {"light", QString("%1 %2 %3 %4").arg(m.lightEffect()).arg(m.lightParameter()).arg(m.lightFlag())
                              .arg(join(m.colour()))},
                {"keys", keys.join(' ')}};
    }
};

class EmulatedTwoCollectionMouse : public EmulatedBase<SimTwoCollectionMouse>
{
public:
    explicit EmulatedTwoCollectionMouse(quint16 pid) : EmulatedBase([pid] { return new SimTwoCollectionMouse(pid); }) {}
    QVariantMap decoded() const override
    {
        const SimTwoCollectionMouse& m = *m_emulator;
        QStringList keys;
        // The key table: 16 codes of 4 bytes from image byte 332.
        for (int entry = 0; entry < 16; ++entry) {
            // Entry n reads the four bytes at 332 + 4n, so entry 15 ends at byte 395.
            const SimTwoCollectionMouse::KeyCode code = m.keyAt(332 + 4 * entry);
            keys << QString("%1=%2:%3:%4").arg(entry).arg(code.function).arg(code.mask).arg(code.usage);
        }
        QList<int> dpi;
        // Each code is multiplied by 50; for example, code 16 gives 800.
        for (int code : m.dpiCodes())
            dpi << code * 50;
        // The both-zones effect (0x85 in the main zone) drives the wheel too: its own effect byte plays no part
        // then, and the mouse leaves it as it was.
        constexpr int kBothZones = 0x85;
        const QString wheelEffect = m.effectCode(0) == kBothZones ? QStringLiteral("both")
                                                                  : QString::number(m.effectCode(1));
        // stage carries the same list as dpi.
        return {{"dpi", join(dpi)},
                {"stage", join(dpi)},
                {"report", m.reportRate()},
                {"light", QString("%1 %2 %3 %4 | %5 %6 %7 %8")
                              .arg(m.effectCode(0)).arg(m.brightness(0)).arg(m.speedByte(0)).arg(join(m.colour(0)))
                              .arg(wheelEffect).arg(m.brightness(1)).arg(m.speedByte(1)).arg(join(m.colour(1)))},
                {"keys", keys.join(' ')},
                {"picture", digest(m.pictureMemory())}};
    }
};

class EmulatedTwoPageMouse : public EmulatedBase<SimTwoPageMouse>
{
public:
    explicit EmulatedTwoPageMouse(quint16 pid)
        : EmulatedBase([pid] { return new SimTwoPageMouse(pid, SimTwoPageMouse::dialectOf(pid)); })
    {
    }
    QVariantMap decoded() const override
    {
        const SimTwoPageMouse& m = *m_emulator;
        QStringList keys;
        for (int key = 0; key <= KKeyMouseLast; ++key) {
            const SimTwoPageMouse::KeyEntry e = m.keyEntry(key);
            // Entries whose function is -2 are left out of the text.
            if (e.function != -2)
                keys << QString("%1=%2:%3:%4").arg(key).arg(e.function).arg(e.mask).arg(e.usage);
        }
        return {{"dpi", join(m.dpiValues())},
                {"stage", QString("%1/%2").arg(m.dpiStage()).arg(m.enableMask())},
                {"report", m.reportRate()},
                {"light", QString("%1 %2 %3 %4").arg(m.lightMode()).arg(m.lightSpeedByte()).arg(m.lightBrightness())
                              .arg(join(m.colour()))},
                {"keys", keys.join(' ')}};
    }
};
