#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QVector>

// The picture editor of the device's screen (QML type "FPaintView" of "Model" 1.0): freehand strokes drawn with
// the left mouse button, an opened picture as background and one centred line of text. The picture is kept at
// the screen's own resolution (oledWidth / ratio by oledHight / ratio pixels) and shown enlarged by ratio, so
// that every screen pixel is a visible block; savePicture writes it as the BMP file the device uploads.
//
// A picture opened as background is read and decoded on the global thread pool (a picture of 4096 x 4096 pixels
// takes long enough to stop the window drawing); only the latest choice is taken when it comes back. Clearing
// the editor, another choice or another device drop a picture still being read, and while one is being read
// nothing is saved: the file would not hold what the user chose.
//
// Threads: GUI thread; the software scene graph paints it there too (the picture is a QImage, which any
// thread may paint). The pool's reading touches no member: it only hands its picture back.
class FPaintView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(bool paintState READ paintState WRITE setPaintState NOTIFY paintStateChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(int oledWidth READ oledWidth WRITE setOledWidth NOTIFY oledWidthChanged)
    Q_PROPERTY(int oledHight READ oledHight WRITE setOledHight NOTIFY oledHightChanged)
    Q_PROPERTY(double ratio READ ratio WRITE setRatio NOTIFY ratioChanged)

public:
    explicit FPaintView(QQuickItem* parent = nullptr);
    ~FPaintView() override;

    void paint(QPainter* painter) override;

    bool paintState() const { return m_paintState; }
    int oledWidth() const { return m_oledWidth; }
    int oledHight() const { return m_oledHight; }
    double ratio() const { return m_ratio; }
    // A picture chosen as background is still being read.
    bool opening() const { return m_opening; }
    // Each setter stores and announces. A ratio that is not a positive number is refused: the stored one
    // stays and is announced again.
    Q_INVOKABLE void setPaintState(bool state);
    Q_INVOKABLE void setOledWidth(int width);
    Q_INVOKABLE void setOledHight(int height);
    Q_INVOKABLE void setRatio(double ratio);

    // The picture at the screen's resolution, as it is painted now.
    QSize screenSize() const;
    QImage renderPicture() const;

    Q_INVOKABLE void undo();
    Q_INVOKABLE void clear();
    // A picture (path or file URL) as background; a non-empty one also removes the strokes once it has been
    // read. Starts drawing. Returns at once: pictureOpened tells the outcome (an empty path clears the background
    // and tells it before returning). A picture that cannot be used leaves the drawing and its background as
    // they were.
    Q_INVOKABLE void openPicture(QString path);
    // For the user, after a picture could not be opened: which file and why.
    Q_INVOKABLE QString openFailure() const { return m_openFailure; }
    // Saves the picture as BMP at path (a path or file URL; empty: the file the device uploads). Refused while
    // a picture is being opened.
    Q_INVOKABLE bool savePicture(QString path);
    // For the user, after savePicture failed: which file could not be written and why. Empty after a save that
    // succeeded.
    Q_INVOKABLE QString saveFailure() const { return m_saveFailure; }
    Q_INVOKABLE void textInput(QString text);
    // The editor holds a drawing of the user's: strokes, or a picture opened as background or being read. Its
    // text is the page's field's.
    Q_INVOKABLE bool holdsDrawing() const { return !m_strokes.isEmpty() || !m_background.isNull() || m_opening; }

signals:
    void paintStateChanged();
    void oledWidthChanged();
    void oledHightChanged();
    void ratioChanged();
    void openingChanged();
    // The picture asked for last is the background now (opened), or it could not be used (openFailure says why).
    void pictureOpened(bool opened);

public slots:
    // Chooses ratio and canvas from the UI scale and the current device's screen.
    void deviceChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addPoint(QMouseEvent* event);
    void setOpening(bool opening);
    // Drops a picture still being read: what it brings back is not taken.
    void dropOpening();
    void takePicture(const QString& path, const QImage& picture, const QString& why);

    bool m_paintState = false;
    // A stroke is being drawn: the press came while drawing was on.
    bool m_pressed = false;
    int m_oledWidth = 0;
    int m_oledHight = 0;
    double m_ratio = 1.0;
    QVector<QVector<QPointF>> m_strokes;
    // The picture opened as background, decoded once: the editor repaints with every stroke.
    QImage m_background;
    QString m_text;
    QFont m_font;
    QString m_saveFailure;
    QString m_openFailure;
    bool m_opening = false;
    // Numbers each choice of a picture (and each drop): a picture read for an earlier number is not taken.
    quint64 m_openTicket = 0;
};
