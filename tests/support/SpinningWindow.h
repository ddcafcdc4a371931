#pragma once

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <memory>

// What the tests of the slices share: a window that draws frame after frame (a square turning for ever), and the
// turns of the event loop counted as the slices count them.
namespace SpinningWindow {

// The window, shown, made by engine; null, with the reason in *error, when it cannot be made.
inline std::unique_ptr<QObject> make(QQmlEngine& engine, QString* error)
{
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.12\nimport QtQuick.Window 2.12\n"
        "Window { width: 200; height: 200; visible: true\n"
        "  Rectangle { width: 100; height: 100; color: \"red\"\n"
        "    NumberAnimation on rotation { from: 0; to: 360; duration: 500; loops: Animation.Infinite } } }",
        QUrl());
    std::unique_ptr<QObject> window(component.create());
    if (!window)
        *error = component.errorString();
    return window;
}

// Counts into turn each time the event loop looks for events (one of the two signals), for as long as owner lives.
inline void countTurns(QObject* owner, quint64& turn)
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, owner, [&turn] { ++turn; });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, owner, [&turn] { ++turn; });
}

} // namespace SpinningWindow
