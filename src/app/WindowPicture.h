#pragma once

#include <QImage>
#include <QQuickItem>
#include <QRect>

// A still picture of a part of the window as its last frame drew it, shown in this item's place: what a device
// switch keeps of the page area while the pages go and the next device's page is made.
//
// take() copies the window's last frame (drawn by the CPU, its own buffer as it is, nothing drawn again; on a
// graphics card, the frame read back) and shows the part where the given item lies; drop() lets it go. A grab of
// the item instead drew the page area again, and made the window draw the whole area anew in the same turn: more
// than a frame's time at large scales.
//
// Threads: GUI thread. updatePaintNode runs on the scene graph's thread while the GUI thread waits, as for every
// Qt Quick item.
class WindowPicture : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool taken READ taken NOTIFY takenChanged)

public:
    explicit WindowPicture(QQuickItem* parent = nullptr);

    // Whether it took the picture: false where the item and the area are not in one window, the area lies outside
    // it, or the window gives no frame.
    Q_INVOKABLE bool take(QQuickItem* area);
    Q_INVOKABLE void drop();
    bool taken() const;

signals:
    void takenChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QImage m_frame;
    // Where the area lies in the frame, in its pixels.
    QRect m_part;
    bool m_frameChanged = false;
};
