/*
 * Adapts the Dunmor mouse to the Kinloch model. DPI pages are decoded and encoded with the Kinloch
 * code table, and macros are written in the Kinloch dialect. Reading and writing the pages stays
 * with the base class's readDpiPage, dpiListOfPage and writeDpiStages.
 */
#include "devices/mouse/featurereport/HDeviceKinloch.h"

#include "common/DeviceIds.h"
#include "devices/mouse/featurereport/DunmorProtocol.h"

#include <QDebug>

using namespace Dunmor;

HDeviceKinloch::HDeviceKinloch(QObject* parent)
    : KDeviceDunmor(DeviceIds::kKinloch, parent)
{
}

QVector<int> HDeviceKinloch::getDpiList()
{
    MouseOperation op(m_session);
    QByteArray page;
    if (!op.isHeld() || !readDpiPage(&page))
        return QVector<int>();
    // Codes with no Kinloch value are dropped by dpiListOfPage; zero bytes still come back as
    // trailing 0 stages.
    return dpiListOfPage(page, [](int code) { return kinlochDpiFromCode(code); });
}

bool HDeviceKinloch::setDpiList(const QVector<int>& values)
{
    return setDpiStages(values, m_session.uiState().dpiEnable);
}

bool HDeviceKinloch::setDpiStages(const QVector<int>& values, const QVector<bool>& enable)
{
    // A value with no code on a stage below kKinlochDefaultStages is written with that stage's
    // default code, and the DPI shown for it is queued on the operation. On later stages a value
    // with no code gives 0, and writeDpiStages leaves that stage out of the page.
    return writeDpiStages(values, enable, [](int stage, int value, MouseOperation& op) -> quint8 {
        const quint8 code = kinlochCodeFromDpi(value);
        if (code > 0 || stage >= kKinlochDefaultStages)
            return code;
        const quint8 fallback = kKinlochDefaultCode[stage];
        // The stage shows what the mouse now has; the model is only told, nothing more is written.
        const int dpi = kinlochDpiFromCode(fallback);
        MouseModelChange shown;
        shown.dpiStages.insert(stage, dpi);
        op.onSuccess(shown);
        return fallback;
    });
}

int HDeviceKinloch::setMacro(bool ignoreDelay, const MacroPlayType& playType, const QVector<KMacroItem>& items,
                             QVariant times, const int& slot)
{
    // times goes through toInt, so a value that is not numeric arrives as 0.
    return writeMacro(DunmorMacro::Dialect::Kinloch, ignoreDelay, playType, items, times.toInt(), slot);
}
