#pragma once

// The outcome of one HID transfer: success, or why it failed as the system said it (an errno value). The
// layers above tell an unplugged device (its work ends at once) from a request the device refused (reported
// with its reason) by it.

#include <QString>
#include <QtGlobal>

namespace KHID {

class HidStatus
{
public:
    // Success.
    HidStatus() = default;
    // A failure with the system's reason; 0 is taken as EIO (a failure always has a reason).
    static HidStatus failure(int error);
    // The device answered fewer bytes than the report holds (both counts include the id byte).
    static HidStatus shortReply(quint32 got, quint32 expected);

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    // 0 on success, else the errno value; a short reply is EPROTO.
    int error() const { return m_error; }
    bool isShortReply() const { return m_expected > 0; }
    quint32 replied() const { return m_got; }
    quint32 expected() const { return m_expected; }

    // The device is gone (unplugged, or its node went away): nothing more can reach it.
    bool deviceGone() const;
    // The system's text for the reason ("Broken pipe"), or the counts of a short reply; empty on success.
    QString text() const;

    bool operator==(const HidStatus& other) const
    {
        return m_error == other.m_error && m_got == other.m_got && m_expected == other.m_expected;
    }
    bool operator!=(const HidStatus& other) const { return !(*this == other); }

private:
    int m_error = 0;
    quint32 m_got = 0;
    quint32 m_expected = 0;
};

} // namespace KHID
