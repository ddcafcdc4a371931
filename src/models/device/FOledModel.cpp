/*
 * Drives the device's small screen. When a device with a screen is opened, it reads the screen's
 * brightness and shown mode. It also writes brightness, mode and an uploaded picture, and turns a
 * base64 PNG into the 64 x 48 one-bit picture file. Device calls run on the pool through m_work.
 * The opening reads are waited for one after another in a nested event loop with a time-out, and
 * m_readRound lets a later opening make the answers of an earlier one stale. Each write completion
 * first checks through answerOfAnotherDevice that its device is still shown, and each completion
 * path of the upload removes the picture file.
 */
#include "models/device/FOledModel.h"

#include "common/AnalyticsEvents.h"
#include "common/AppServices.h"
#include "common/LocalPath.h"
#include "common/ProgramFolders.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "models/device/CurrentDevice.h"
#include "models/device/KImageModel.h"
#include "models/device/ImageFiles.h"
#include "models/device/LightPreset.h"

#include "common/LoopDeadline.h"

#include <QBuffer>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QTimer>

namespace {

// Passed to startLoading for each write started here; deviceDataChange's reads show no indicator.
constexpr int kLoadingMs = 2000;
// A device read that has not come back by then is given up, so that the interface never stays blocked.
constexpr int kReadTimeoutMs = 10000;
// Every picture is scaled to this size, ignoring its aspect ratio: a 128 x 128 picture is squeezed
// to 64 x 48.
constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

const QString kCategory = AnalyticsEvents::kDeviceOled;
// Joined directly onto a folder path, hence its leading slash.
const QString kPictureFileName = QStringLiteral("/test.bmp");
// Removed wherever it occurs in the data; data without it is decoded as it stands.
const QString kPngPrefix = QStringLiteral("data:image/png;base64,");

KBaseDevice* currentDevice()
{
    return KDeviceController::instance()->currentDevice();
}

} // namespace

FOledModel::FOledModel(QObject* parent)
    : QObject(parent)
{
}

FOledModel::~FOledModel() = default;

QString FOledModel::pictureFilePath()
{
    return ProgramFolders::profileRoot() + kPictureFileName;
}

void FOledModel::storeOledLight(int value, bool notify)
{
    m_oledLight = value;
    if (notify)
        emit oledLightChanged();
}

void FOledModel::setFontSize(int size)
{
    // A size of 40 announces -1, then stores 55 and announces again, so a control that already
    // showed 55 still sees a change; a size of 120 is stored and announced once.
    if (size < kMinFontSize) {
        m_fontSize = -1;
        emit fontSizeChanged();
        m_fontSize = kMinFontSize;
    } else if (size > kMaxFontSize) {
        m_fontSize = -1;
        emit fontSizeChanged();
        m_fontSize = kMaxFontSize;
    } else {
        m_fontSize = size;
    }
    emit fontSizeChanged();
}

void FOledModel::setOledMode(int mode)
{
    m_oledMode = mode;
    emit oledModeChanged();
}

void FOledModel::setFontFamily(QString family)
{
    m_fontFamily = family;
    emit fontFamilyChanged();
}

void FOledModel::sendEvent(const QString& action, const QString& label)
{
    AppServices::instance()->sendEvent(kCategory, action, label);
}

void FOledModel::readAndWait(KBaseDevice* device, quint64 round, int (KBaseDevice::*read)(),
                             const std::function<void(int)>& done)
{
    // loop and finished live in this frame. The completion only writes finished while waiting
    // still points at loop, and that guard is null once the frame has ended after a time-out.
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QPointer<FOledModel> self(this);
    bool finished = false;
    m_work.run([device, read] { return (device->*read)(); },
               [done, waiting, &finished, self, device, round](int value) {
                   // After a time-out the wait is over and this frame gone: the value is still taken, while its
                   // device is the one shown.
                   if (waiting) {
                       finished = true;
                       waiting->quit();
                   }
                   if (!self)
                       return;
                   // round differs once a later deviceDataChange has raised m_readRound: a round-3
                   // answer arriving after round 4 began is dropped even if the same device is
                   // shown again.
                   if (round != self->m_readRound || CurrentDevice::anotherShown(device)) {
                       qDebug() << "[Info] OLED: the answer of a device no longer shown is dropped";
                       return;
                   }
                   done(value);
               });
    // The completion may already have run, since a refused read completes at once; a quit sent
    // before exec has no effect, so exec would otherwise wait until the time-out.
    if (finished)
        return;
    execWithDeadline(loop, kReadTimeoutMs, [] { qDebug() << "[Error] the OLED read timed out"; });
}

void FOledModel::deviceDataChange()
{
    // The layout's own flag: the device view model reads it only after this first reading.
    KImageModel* image = AppServices::instance()->getImageModel();
    KBaseDevice* device = currentDevice();
    if (!device || !image || !CurrentDevice::layoutFlag(QStringLiteral("hasOled"), image->hasOLED()))
        return;

    // The events flow while the reads are waited for: the user may open another device meanwhile, whose own
    // opening reads its screen.
    const quint64 round = ++m_readRound;
    QPointer<FOledModel> self(this);
    readAndWait(device, round, &KBaseDevice::getOLEDLightIntensity, [self](int light) {
        // -1 is a failed or refused read and leaves the stored brightness; any other value is
        // stored and announced as it is.
        if (light != -1)
            self->storeOledLight(light, true);
    });
    // The mode is only read while the opening is still current: a newer opening, another shown
    // device or this model's destruction during the wait ends it here.
    if (!self || round != m_readRound || CurrentDevice::anotherShown(device))
        return;
    readAndWait(device, round, &KBaseDevice::getCurrentPicIndex, [self](int mode) {
        // Modes outside 0..kMaxMode are ignored, and the last mode stays.
        if (mode >= 0 && mode <= kMaxMode)
            self->setOledMode(mode);
    });
}

void FOledModel::setOledLight(int data)
{
    AppServices::instance()->startLoading(kLoadingMs);
    KBaseDevice* device = currentDevice();
    // The stored brightness only changes once the device accepts the value; on failure
    // oledLightChanged re-announces the old value, so the slider goes back.
    m_work.run([device, data] { return device->setOLEDLightIntensity(data); }, [this, device, data](bool ok) {
        if (answerOfAnotherDevice(device))
            return;
        if (!ok) {
            qDebug() << "[Error] write selectReport index:" << data;
            AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
            sendEvent(AnalyticsEvents::kOledLight, AnalyticsEvents::kFail);
            emit oledLightChanged();
            // The work is over: the window is free again at once, not when the indicator's time runs out.
            AppServices::instance()->stopLoading();
            return;
        }
        showNoLightPreset();
        sendEvent(AnalyticsEvents::kOledLight, QString::number(data));
        storeOledLight(data, true);
        AppServices::instance()->stopLoading();
    });
}

bool FOledModel::changeMode(int mode)
{
    // Asking for the mode already stored starts no write and still reports true.
    if (mode == m_oledMode)
        return true;
    AppServices::instance()->startLoading(kLoadingMs);
    KBaseDevice* device = currentDevice();
    m_work.run([device, mode] { return device->setCurrentPicIndex(mode); }, [this, device, mode](bool ok) {
        if (answerOfAnotherDevice(device))
            return;
        if (!ok) {
            qDebug() << "[Error] write OLEDmode index:" << mode;
            AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
            sendEvent(AnalyticsEvents::kChangeMode, AnalyticsEvents::kFail);
            AppServices::instance()->stopLoading();
            return;
        }
        // A screen without the mode asked for takes one of its own instead and still answers the write: the
        // page shows what the screen shows.
        m_work.run([device] { return device->getCurrentPicIndex(); }, [this, device, mode](int held) {
            if (answerOfAnotherDevice(device))
                return;
            showNoLightPreset();
            // A failed read (below 0) or an out-of-range value counts as the mode asked for; only
            // a valid, different mode shows the tip. Asking for 5 and reading 2 stores 2; asking
            // for 5 and reading -1 stores 5.
            if (held < 0 || held > kMaxMode || held == mode) {
                sendEvent(AnalyticsEvents::kChangeMode, QString::number(mode));
                setOledMode(mode);
            } else {
                qDebug() << "[Error] write OLEDmode index:" << mode << "the screen shows" << held;
                AppServices::instance()->showTips(AppServices::TipFail,
                                                  tr("The mouse's screen does not offer this display"));
                sendEvent(AnalyticsEvents::kChangeMode, AnalyticsEvents::kFail);
                setOledMode(held);
            }
            AppServices::instance()->stopLoading();
        });
    });
    return true;
}

void FOledModel::setPictureToMouse()
{
    AppServices::instance()->startLoading(kLoadingMs);
    KBaseDevice* device = currentDevice();
    // Two steps on the pool, the second started only from the first's completion: upload the file,
    // then switch the screen to kPictureMode.
    m_work.run([device] { return device->writeImageToMouse(); }, [this, device](bool uploaded) {
        // The picture file lives for one upload, whichever device is shown once it has ended.
        if (answerOfAnotherDevice(device)) {
            removePictureFile();
            return;
        }
        if (!uploaded) {
            uploadFailed();
            AppServices::instance()->stopLoading();
            return;
        }
        // The picture is on the device: it is shown once the screen is in picture mode.
        const int mode = kPictureMode;
        m_work.run([device, mode] { return device->setCurrentPicIndex(mode); }, [this, device](bool switched) {
            if (answerOfAnotherDevice(device)) {
                removePictureFile();
                return;
            }
            if (!switched) {
                AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
                sendEvent(AnalyticsEvents::kSetPicture, AnalyticsEvents::kFail);
                qDebug() << "[Error] write OLEDmode index: pictureMode";
                removePictureFile();
                // Announced with the mode unchanged, so the control returns to the stored mode.
                emit oledModeChanged();
            } else {
                // Stored directly, with the single announcement that follows.
                m_oledMode = kPictureMode;
                emit oledModeChanged();
                removePictureFile();
                sendEvent(AnalyticsEvents::kSetPicture, AnalyticsEvents::kSuccess);
            }
            AppServices::instance()->stopLoading();
        });
    });
}

bool FOledModel::answerOfAnotherDevice(KBaseDevice* asked) const
{
    // Another device was opened while the write was under way: the screen shown now is that device's, and so is
    // the light preset a write resets.
    return CurrentDevice::dropAnswerOfAnother(asked, QStringLiteral("OLED"));
}

void FOledModel::uploadFailed()
{
    qDebug() << "[Error] write OLEDmode index: pictureMode";
    sendEvent(AnalyticsEvents::kSetPicture, AnalyticsEvents::kFail);
    AppServices::instance()->startWarning(AppServices::WarningOperationFailed);
    removePictureFile();
    emit oledModeChanged();
}

void FOledModel::removePictureFile() const
{
    const QString path = pictureFilePath();
    // A missing file is no error; only an existing file that cannot be removed is logged.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qDebug() << "[Error] could not remove the OLED picture file" << path;
}

bool FOledModel::tranBase64toBmp(QString data, QString url)
{
    // An empty url falls back to the program folder; any other url is turned into a local path.
    const QString target = url.isEmpty() ? ProgramFolders::programFolder() + kPictureFileName : localPathOf(url);

    QByteArray text = data.remove(kPngPrefix).toLatin1();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;

    QBuffer source;
    source.setData(decoded.decoded);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // The reader is checked before read(), so a picture that is not allowed is refused before it
    // is decoded.
    if (!pictureSizeAllowed(reader))
        return false;
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;

    // Scaling comes first, so the smoothing works on the full picture; the conversion then reduces
    // each pixel to one bit.
    const QImage screen = picture.scaled(kScreenWidth, kScreenHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_Mono);
    QString why;
    // On failure saveImageFile fills why; it is logged and the conversion reports false.
    if (!saveImageFile(screen, target, nullptr, &why)) {
        qDebug().noquote() << "[Error] the picture is not saved:" << target << why;
        return false;
    }
    return true;
}
