#pragma once

// Real devices through Linux hidraw. Each hidraw node is one USB interface; its report descriptor is split
// into top-level collections so that every collection is an interface of its own, as the rest of the HID
// layer expects. Several handles on one node are several file descriptors, so each receives every input
// report of the device; a read keeps only the reports of its own collection.

#include "platform/hid/HidBackend.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>

#include <sys/types.h>

namespace KHID {

class HidrawBackend : public HidBackend
{
public:
    HidrawBackend();
    ~HidrawBackend() override;

    HidrawBackend(const HidrawBackend&) = delete;
    HidrawBackend& operator=(const HidrawBackend&) = delete;

    // The hidraw class folder (normally /sys/class/hidraw) and the folder of the device nodes (/dev).
    // Tests point them at a fixture tree of the same shape.
    void setRoots(const QString& classRoot, const QString& deviceRoot);
    QString classRoot() const;

    // Every collection of one node ("hidraw3"), in descriptor order; empty when the node cannot be read or
    // its descriptor is malformed.
    QList<HidInterfaceInfo> describeNode(const QString& node) const;

    // The node name of a path this backend formatted ("hidraw3"); empty when the path names none.
    static QString nodeOfPath(const QString& path);

    QStringList enumerate() override;
    bool queryInterface(const QString& path, HidInterfaceInfo& info) override;
    HANDLE open(const QString& path, HidAccess access) override;
    void close(HANDLE handle) override;
    HidStatus setFeature(HANDLE handle, const quint8* buffer, quint32 length) override;
    HidStatus getFeature(HANDLE handle, quint8* buffer, quint32 length) override;
    HidStatus getInputReport(HANDLE handle, quint8* buffer, quint32 length) override;
    HidStatus write(HANDLE handle, const quint8* buffer, quint32 length, quint32* written) override;
    HidStatus read(HANDLE handle, quint8* buffer, quint32 length, quint32* read, int timeoutMs = -1) override;
    void cancel(HANDLE handle) override;
    bool isAlive(HANDLE handle) override;
    // udev sets up the nodes of the system's own tree; a tree under another root is taken as it is.
    bool isSettled(const QString& path) override;
    std::unique_ptr<HidEventWatch> watchEvents() override;

protected:
    // The calls that reach a device node, as open(2), ioctl(2) and write(2): a result below 0 sets errno.
    // Tests replace them to hand out one end of a socket pair in place of a character device and to play
    // the device's side of the control requests, which a socket does not know.
    virtual int openNode(const QString& devicePath, int flags);
    virtual int ioctlNode(int fd, unsigned long request, quint8* buffer);
    virtual ssize_t writeNode(int fd, const quint8* buffer, size_t length);
    // Milliseconds of a monotonic clock: how long the kernel held a control request, which tells its time-out from a
    // refusal (see controlFailure). Tests give a clock of their own, which their requests move.
    virtual qint64 clockMs() const;

private:
    struct Handle;
    struct NodeReport;

    bool describe(const QString& node, NodeReport* report) const;
    // Whether another node is another interface of node's device, by the phys they share.
    bool hasSiblingInterface(const QString& node, const QString& phys) const;
    std::shared_ptr<Handle> find(HANDLE handle) const;
    HidStatus control(HANDLE handle, unsigned long request, quint8* buffer, quint32 length, bool reply);

    mutable QMutex m_mutex;
    QString m_classRoot;
    QString m_deviceRoot;
    QHash<HANDLE, std::shared_ptr<Handle>> m_handles;
    mutable QSet<QString> m_refusalsTold;   // node and reason of every refused descriptor logged so far
    HANDLE m_nextHandle = 1;
};

} // namespace KHID
