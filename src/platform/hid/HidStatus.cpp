#include "platform/hid/HidStatus.h"

#include "platform/hid/HidBackend.h"

#include <cerrno>

namespace KHID {

HidStatus HidStatus::failure(int error)
{
    HidStatus status;
    status.m_error = error != 0 ? error : EIO;
    return status;
}

HidStatus HidStatus::shortReply(quint32 got, quint32 expected)
{
    HidStatus status;
    status.m_error = EPROTO;
    status.m_got = got;
    status.m_expected = qMax<quint32>(expected, 1);
    return status;
}

bool HidStatus::deviceGone() const
{
    // hidraw answers ENODEV once its device is gone and EIO to a read of a vanished device; USB gives ESHUTDOWN
    // or ENXIO on some host controllers while the device detaches.
    return m_error == ENODEV || m_error == EIO || m_error == ESHUTDOWN || m_error == ENXIO;
}

QString HidStatus::text() const
{
    if (ok())
        return QString();
    if (isShortReply())
        return QStringLiteral("the device answered %1 of %2 bytes").arg(m_got).arg(m_expected);
    return systemErrorText(m_error);
}

} // namespace KHID
