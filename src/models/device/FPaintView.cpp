/*
 * Edits a picture for the device's small screen: freehand strokes, an optional background picture
 * and one centred line of text. All three are rendered into a QImage at the screen's resolution,
 * which is the canvas size divided by ratio. paint draws that image enlarged by ratio, and
 * savePicture encodes it as BMP. A press starts a stroke only while paintState is on, and moves
 * and the release add points to it. openPicture decodes the file on the thread pool. m_openTicket
 * grows with every open and every drop, so a result that comes back under an older ticket is
 * discarded, and nothing is saved while a read is under way.
 */
#include "models/device/FPaintView.h"

#include "common/AppServices.h"
#include "common/DeviceIds.h"
#include "models/InterfaceFont.h"
#include "common/LocalPath.h"
#include "common/ProgramFolders.h"
#include "models/device/FOledModel.h"
#include "models/device/ImageFiles.h"
#include "models/device/KImageModel.h"
#include "profiles/FileHelpers.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// The device whose screen is wide (128 x 32); the others have 64 x 48.
const QString kWideScreenDevice = QStringLiteral("Edris");

// The two-collection mice, named by their catalogue model, share that screen.
bool isWideScreen(const QString& deviceName)
{
    // A name that is neither the wide device's nor that of a catalogued mouse of the image-mouse
    // family gives false; so does a product id that find does not know.
    if (deviceName == kWideScreenDevice)
        return true;
    const DeviceIds::Model* model = DeviceIds::find(DeviceIds::mousePid(deviceName.toLatin1().constData()));
    return model && model->family == DeviceIds::Family::ProfileImageMouse;
}
constexpr int kDefaultFontSize = 110;

// A picture read off the GUI thread, or why it could not be.
struct ReadPicture {
    QImage picture;
    QString why;
};

// Reads and decodes the picture at path, in the form the editor paints from: every repaint draws it again.
ReadPicture readBackground(const QString& path)
{
    ReadPicture read;
    // Conversion happens here, once, on the pool thread, so that repaints draw the premultiplied
    // format directly; a failed read leaves picture null and why set.
    read.picture = readPictureFile(path, &read.why);
    if (!read.picture.isNull())
        read.picture = read.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return read;
}

// The editor's font: the interface font, upright and of normal weight.
QFont editorFont()
{
    // Built on the first call only (a function-local static); every view copies the same font.
    static const QFont font = [] {
        QFont chosen(InterfaceFont::family(), -1, QFont::Normal, false);
        chosen.setBold(false);
        return chosen;
    }();
    return font;
}

} // namespace

FPaintView::FPaintView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_font(editorFont())
{
    // Until deviceChanged runs, the screen is 540 / 5 by 370 / 5, that is 108 x 74 pixels.
    setPaintState(false);
    setOledWidth(540);
    setOledHight(370);
    setRatio(5.0);
    setAcceptedMouseButtons(Qt::LeftButton);
    const QSize screen = screenSize();
    qDebug() << "mOledWidth:" << screen.width();
    qDebug() << "mOledHeight:" << screen.height();
}

FPaintView::~FPaintView() = default;

void FPaintView::setPaintState(bool state)
{
    m_paintState = state;
    emit paintStateChanged();
}

void FPaintView::setOledWidth(int width)
{
    m_oledWidth = width;
    emit oledWidthChanged();
}

void FPaintView::setOledHight(int height)
{
    m_oledHight = height;
    emit oledHightChanged();
}

void FPaintView::setRatio(double ratio)
{
    // Every size and point is divided by it.
    if (std::isfinite(ratio) && ratio > 0)
        m_ratio = ratio;
    else
        qDebug() << "[Error] the picture editor's ratio must be a positive number, not" << ratio;
    // Emitted even when the value is refused, so that bindings read the kept ratio again.
    emit ratioChanged();
}

QSize FPaintView::screenSize() const
{
    // Truncates: 512 / 8 = 64 and 384 / 8 = 48, and for the wide screen 512 / 4 = 128 and 128 / 4
    // = 32.
    return QSize(int(m_oledWidth / m_ratio), int(m_oledHight / m_ratio));
}

void FPaintView::deviceChanged()
{
    // A picture chosen for the device that went is not shown for the next one.
    dropOpening();
    // Traced: small and wide gives ratio 3 and canvas 384 x 96 (screen 128 x 32); small and narrow
    // gives 6 and 384 x 288 (64 x 48); normal and wide gives 4 and 512 x 128; normal and narrow
    // gives 8 and 512 x 384. The screen's pixels stay the same, and only the enlargement changes.
    const bool small = qFuzzyCompare(AppServices::instance()->uiScale(), 0.75f);
    const KImageModel* image = AppServices::instance()->getImageModel();
    const bool wide = image && isWideScreen(image->deviceName());
    setRatio(small ? (wide ? 3 : 6) : (wide ? 4 : 8));
    setOledWidth(small ? 384 : 512);
    setOledHight(small ? (wide ? 96 : 288) : (wide ? 128 : 384));
}

QImage FPaintView::renderPicture() const
{
    const QSize size = screenSize();
    // A null image makes paint draw nothing, and saveImageFile refuses it.
    if (size.isEmpty())
        return QImage();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);

    const QColor fill = fillColor();
    // fillColor is the painted item's own property. With any fill other than plain white or black,
    // the picture stays transparent and the painter keeps its default pen.
    if (fill == QColor(Qt::white)) {
        picture.fill(Qt::white);
        painter.setPen(Qt::black);
    } else if (fill == QColor(Qt::black)) {
        picture.fill(Qt::black);
        painter.setPen(Qt::white);
    }

    // Stretched over the whole screen, whatever the picture's aspect ratio.
    if (!m_background.isNull())
        painter.drawImage(QRect(QPoint(0, 0), size), m_background);

    // Points are kept in item coordinates and mapped to screen pixels. At ratio 8, (13, 20)
    // becomes (2, 3), since 1.625 rounds to 2 and 2.5 rounds to 3. A stroke of a single point
    // draws nothing.
    for (const QVector<QPointF>& stroke : m_strokes) {
        for (int i = 1; i < stroke.size(); ++i) {
            const QPoint from(qRound(stroke.at(i - 1).x() / m_ratio), qRound(stroke.at(i - 1).y() / m_ratio));
            const QPoint to(qRound(stroke.at(i).x() / m_ratio), qRound(stroke.at(i).y() / m_ratio));
            painter.drawLine(from, to);
        }
    }

    if (!m_text.isEmpty()) {
        const FOledModel* oled = AppServices::instance()->getOledModel();
        // The text is drawn last, over the strokes. At ratio 8, a scaled size of 110 gives
        // int(13.75) = 13 pixels; qMax keeps the size at least 1.
        const int size = AppServices::instance()->scaleLength(oled ? oled->fontSize() : kDefaultFontSize);
        QFont font = m_font;
        font.setPixelSize(qMax(1, int(size / m_ratio)));
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter, m_text);
    }
    return picture;
}

void FPaintView::paint(QPainter* painter)
{
    const QImage picture = renderPicture();
    if (picture.isNull())
        return;
    // Scaling before drawing turns each screen pixel into a ratio x ratio block.
    painter->scale(m_ratio, m_ratio);
    painter->drawImage(QPoint(0, 0), picture);
}

void FPaintView::undo()
{
    // Removes the whole last stroke; the background and text stay.
    if (m_strokes.isEmpty())
        return;
    m_strokes.removeLast();
    update();
}

void FPaintView::clear()
{
    // The drop comes first, so a read still under way cannot put a background back after the
    // clear.
    dropOpening();
    m_background = QImage();
    m_strokes.clear();
    m_text.clear();
    update();
}

void FPaintView::setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    emit openingChanged();
}

void FPaintView::dropOpening()
{
    // Any watcher still pending now holds an older ticket, and its result is ignored.
    ++m_openTicket;
    setOpening(false);
}

void FPaintView::openPicture(QString path)
{
    setPaintState(true);
    const quint64 ticket = ++m_openTicket;
    // An empty path is handled at once: takePicture clears the background, keeps the strokes and
    // reports success.
    if (path.isEmpty()) {
        setOpening(false);
        takePicture(QString(), QImage(), QString());
        return;
    }
    const QString local = localPathOf(path);
    setOpening(true);
    auto* watcher = new QFutureWatcher<ReadPicture>(this);
    // The watcher is a child of the view and deletes itself later, on every outcome.
    connect(watcher, &QFutureWatcher<ReadPicture>::finished, this, [this, watcher, ticket, local] {
        watcher->deleteLater();
        // Another picture, a clear or another device came since: this one is no longer wanted.
        if (ticket != m_openTicket)
            return;
        setOpening(false);
        const ReadPicture read = watcher->result();
        takePicture(local, read.picture, read.why);
    });
    // The pool's lambda captures only the local path copy, never this.
    watcher->setFuture(QtConcurrent::run([local] { return readBackground(local); }));
}

void FPaintView::takePicture(const QString& path, const QImage& picture, const QString& why)
{
    // Failure only when a path was given; the strokes and the background are left as they were.
    if (!path.isEmpty() && picture.isNull()) {
        qDebug().noquote() << "[Error] the picture is not opened:" << path << why;
        m_openFailure = tr("%1 could not be opened: %2.").arg(QFileInfo(path).fileName(), why);
        emit pictureOpened(false);
        return;
    }
    if (!path.isEmpty()) {
        qDebug() << "[Info] editor background" << path << picture;
        // Only a newly opened picture wipes the strokes; clearing the background with an empty
        // path keeps them.
        m_strokes.clear();
    }
    m_openFailure.clear();
    m_background = picture;
    update();
    emit pictureOpened(true);
}

void FPaintView::textInput(QString text)
{
    m_text = text;
    update();
}

bool FPaintView::savePicture(QString path)
{
    QString target = localPathOf(path);
    // An empty path means the device's upload file; its profile folder is created first.
    if (path.isEmpty()) {
        target = FOledModel::pictureFilePath();
        QDir().mkpath(ProgramFolders::profileRoot());
    }
    QString why;
    if (m_opening) {
        // The picture would be saved without the background the user has just chosen.
        qDebug() << "save widget screen failed";
        qDebug().noquote() << "[Error] the picture is not saved while its background is being opened:" << target;
        m_saveFailure = tr("The chosen picture is still being opened: save once it is shown");
        return false;
    }
    // The file is written only when leadsOutOfProgramFolders answers false; otherwise its reason
    // is left in why.
    if (!leadsOutOfProgramFolders(target, &why) && saveImageFile(renderPicture(), target, "BMP", &why)) {
        qDebug() << "save widget screen succed";
        m_saveFailure.clear();
        return true;
    }
    qDebug() << "save widget screen failed";
    qDebug().noquote() << "[Error] the picture is not saved:" << target << why;
    // saveImageFile leaves why empty for a null image or an unknown format.
    if (why.isEmpty())
        why = QStringLiteral("the picture cannot be encoded");
    m_saveFailure = tr("%1 could not be written: %2").arg(QFileInfo(target).fileName(), why);
    return false;
}

void FPaintView::addPoint(QMouseEvent* event)
{
    // Moves without a press made while painting, or after painting was turned off, are passed on
    // to other items.
    if (!m_paintState || !m_pressed || m_strokes.isEmpty()) {
        event->ignore();
        return;
    }
    m_strokes.last().append(event->localPos());
    update();
}

void FPaintView::mousePressEvent(QMouseEvent* event)
{
    // A press while painting is off records no stroke, and the later moves are ignored through
    // m_pressed.
    m_pressed = m_paintState;
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_strokes.append(QVector<QPointF>{event->localPos()});
}

void FPaintView::mouseMoveEvent(QMouseEvent* event)
{
    addPoint(event);
}

void FPaintView::mouseReleaseEvent(QMouseEvent* event)
{
    addPoint(event);
    // The release adds its point before the stroke ends.
    m_pressed = false;
}
