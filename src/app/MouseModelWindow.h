#pragma once

#include "devices/mouse/MouseSession.h"

#include <QObject>

#include <functional>

// The mice's view of the window: the key, DPI, light, report, macro and picture models the application hands out
// (AppServices), read into the mice's copy and changed by what the mice hand back. The application installs one
// for its lifetime; so do the test services that hand out models.
//
// Threads: GUI thread only, like the models.
class MouseModelWindow : public MouseWindow
{
public:
    void read(MouseUiState* state) const override;
    QVector<MouseKeyState> readKeys() const override;
    Follows followModels(QObject* context, std::function<void(Stale)> stale) const override;
    QList<QMetaObject::Connection> followKeyItems(QObject* context, std::function<void()> stale) const override;
    void apply(const MouseModelChange& change) const override;

    // The one instance the application and the test services install.
    static MouseModelWindow* instance();
};

// Hands a model's signal of any arguments on to a function: the light items' properties each have their own.
class MouseStaleRelay : public QObject
{
    Q_OBJECT
public:
    MouseStaleRelay(QObject* parent, std::function<void()> stale)
        : QObject(parent)
        , m_stale(std::move(stale))
    {
    }

public slots:
    void fire() { m_stale(); }

private:
    std::function<void()> m_stale;
};
