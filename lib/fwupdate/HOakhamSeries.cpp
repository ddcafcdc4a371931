/*
 * Flashes a mouse by running the external Flintor.exe, then writes the model's product id back
 * into it over HID. startUpdate copies the flash tool's listed files from the firmware folder into
 * the tool folder, makes that folder current, runs the program, then removes the copies and
 * restores the working folder. The exit code travels through sig_HOakhamseriesFinished to
 * slot_HOakhamSeriesFinished, which calls writeProductId. m_model, set by startUpdate, is the
 * state they share. Each outcome reaches the caller as sig_fwUpdateRequest, with code 0 for
 * success or 2 for failure.
 */
#include "HOakhamSeries.h"

#include "ModelPidMap.h"

#include "common/DeviceIds.h"
#include "firmware/FlashToolFiles.h"
#include "hid/khid/KHidFunctions.h"

#include <QDebug>
#include <QDir>

#include <cstring>
#include <vector>

namespace {

constexpr quint16 kIdUsage = 1;
constexpr quint16 kIdUsagePage = 0xFF01;
constexpr int kIdReportSize = 33;
constexpr quint8 kIdCommand = 0x14;
constexpr quint8 kIdSubCommand = 0x01;

} // namespace

HOakhamSeries::HOakhamSeries(QObject* parent)
    : HBaseDevice(parent)
{
    connect(this, &HOakhamSeries::sig_HOakhamseriesFinished, this, &HOakhamSeries::slot_HOakhamSeriesFinished);
}

bool HOakhamSeries::startUpdate(int* pid, QString fileName)
{
    Q_UNUSED(fileName)
    m_model = ModelPidMap::modelName(pid ? *pid : 0);
    const QString base = programFolder();
    // An explicit firmware path wins; otherwise the files come from
    // programFolder()/Update/Local/<model>.
    const QString source = firmwarePath().isEmpty() ? base + QStringLiteral("/Update/Local/") + m_model : firmwarePath();
    const QString tool = base + FlashToolFiles::oakhamToolFolder();
    qDebug() << source << tool;

    // A failed copy returns before the working folder changes, so the program is not run.
    for (const QString& file : FlashToolFiles::oakhamFiles()) {
        if (!copyFile(QFileInfo(source + file), QFileInfo(tool + file), true)) {
            emit sig_fwUpdateRequest(2, QStringLiteral("Oakhamseries copyfile error!"));
            return false;
        }
    }
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(tool)) {
        emit sig_fwUpdateRequest(2, QStringLiteral("Oakhamseries setCurrent error!"));
        return false;
    }

    int exitCode = -1;
    // exitCode starts at -1 and is passed on only when the program started.
    const bool started = runFlashTool(tool + QStringLiteral("/Flintor.exe"), &exitCode);
    if (started)
        emit sig_HOakhamseriesFinished(exitCode);
    else
        qDebug() << "error OakhamSeries firmwareUpdate";

    // The copies are removed whether or not the program ran.
    for (const QString& file : FlashToolFiles::oakhamFiles())
        removeFile(QFileInfo(tool + file));
    if (!QDir::setCurrent(previous.isEmpty() ? base : previous))
        qDebug() << "Oakhamseries setCurrent error!";
    qDebug() << "UpdateMouseDialog::slot_runUpdateExe" << tool;
    // A program that never ran has sent its one failure already.
    return started;
}

void HOakhamSeries::slot_HOakhamSeriesFinished(int exitCode)
{
    qDebug() << "start refresh";
    qDebug() << "烧录完毕，写入PID";
    // A failed flash leaves the mouse as the program left it; only a flashed mouse gets its id back. A flashed
    // mouse that did not take its id stays "DUNMOR", which is no update done.
    if (exitCode == 0 && writeProductId())
        emit sig_fwUpdateRequest(0, QStringLiteral("OakhamSeries refresh success!"));
    else
        emit sig_fwUpdateRequest(2, QStringLiteral("OakhamSeries refresh error!"));
}

bool HOakhamSeries::writeProductId()
{
    KHID::KHidDetail found;
    bool present = false;
    // Only the vendor's DUNMOR interface with usage 1 on page 0xFF01 matches, and the first match
    // ends the enumeration.
    KHID::enumHidDevices([&](KHID::KHidDetail detail, bool& keepGoing) {
        if (detail.vendorId == DeviceIds::kVendorId && detail.productId == DeviceIds::kDunmor
            && detail.capabilities.usage == kIdUsage && detail.capabilities.usagePage == kIdUsagePage) {
            found = detail;
            present = true;
            keepGoing = false;
        }
    });
    if (!present) {
        qDebug() << "error: the flashed mouse is not attached";
        return false;
    }

    KHID::HANDLE handle = KHID::INVALID_HANDLE_VALUE;
    if (!KHID::openWriteHandle(found.devicePath, handle)) {
        qDebug() << "error: open write handle";
        return false;
    }
    // The id comes from m_model, so startUpdate must have run first; a model missing from the
    // table gives 0.
    const int pid = ModelPidMap::productId(m_model);
    qDebug() << "pid:" << pid;

    // At least three bytes, so the command bytes at indexes 1 and 2 fit even when the device
    // reports a shorter feature report.
    const int featureLength = qMax<int>(3, found.capabilities.featureReportByteLength);
    std::vector<quint8> feature(size_t(featureLength), 0);
    feature[1] = kIdCommand;
    feature[2] = kIdSubCommand;
    const bool armed = KHID::sendFeatureToHandle(handle, feature.data(), KHID::DWORD(featureLength));
    if (!armed)
        qDebug() << "error: sendFeature";

    quint8 report[kIdReportSize] = {};
    // The id goes in little-endian after a zero byte 0: id 0x1234 puts 0x34 in byte 1 and 0x12 in
    // byte 2, and the rest of the 33 bytes stay zero.
    report[1] = quint8(pid & 0xFF);
    report[2] = quint8((pid >> 8) & 0xFF);
    KHID::DWORD length = 0;
    const bool sent = KHID::writeDataToHandle(handle, report, sizeof report, &length);
    if (!sent)
        qDebug() << "error: writePackageToHandle";
    // The handle is closed on both outcomes; success needs both the feature report and the write.
    KHID::closeHandle(handle);
    qDebug() << "写入Pid完毕 " << pid;
    return armed && sent;
}
