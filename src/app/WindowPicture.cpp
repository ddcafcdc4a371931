/*
 * Shows a frozen part of the window's last frame in this item's place. take() grabs the frame,
 * maps the area item's scene rectangle into frame pixels, stores both and schedules a repaint.
 * updatePaintNode turns them into an image node, and m_frameChanged tells it when to make a new
 * texture. drop() clears both.
 */
#include "app/WindowPicture.h"

#include <QQuickWindow>
#include <QSGImageNode>

WindowPicture::WindowPicture(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

bool WindowPicture::take(QQuickItem* area)
{
    QQuickWindow* shown = window();
    if (!shown || !area || area->window() != shown)
        return false;
    const QRectF scene = area->mapRectToScene(area->boundingRect());
    QImage frame = shown->grabWindow();
    if (frame.isNull() || shown->width() <= 0)
        return false;
    // The frame in device pixels, whatever ratio the screen gives.
    const qreal ratio = qreal(frame.width()) / shown->width();
    // For example, a window 800 wide with a frame 1600 wide gives ratio 2, so an area at (10,20)
    // sized 100x50 becomes (20,40) sized 200x100, rounded outward and clipped to the frame.
    const QRect part = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect().intersected(frame.rect());
    if (part.isEmpty())
        return false;
    // This is read before the frame is replaced, so takenChanged fires only on the change from
    // false to true, not on a retake.
    const bool was = taken();
    m_frame = std::move(frame);
    m_part = part;
    m_frameChanged = true;
    update();
    if (!was)
        emit takenChanged();
    return true;
}

void WindowPicture::drop()
{
    if (!taken())
        return;
    m_frame = QImage();
    m_part = QRect();
    m_frameChanged = true;
    update();
    emit takenChanged();
}

bool WindowPicture::taken() const
{
    return !m_frame.isNull();
}

QSGNode* WindowPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    // With no frame or a zero size, the node is deleted and null is returned, so the item draws
    // nothing.
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        m_frameChanged = false;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        // A new node has no texture yet, so it needs one even when the frame itself did not
        // change.
        m_frameChanged = true;
    }
    if (m_frameChanged) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        node->setSourceRect(m_part);
        m_frameChanged = false;
    }
    node->setRect(boundingRect());
    return node;
}
