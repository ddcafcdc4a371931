#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "online/CurlLibrary.h"

class BoundedHttpReply;

// libcurl's multi interface driven by one thread's event loop: a QSocketNotifier per socket and direction curl asks
// to watch, one single-shot QTimer for when it asks to be called; both hand control to curl_multi_socket_action.
// Look-ups run on curl's resolver threads. curl's callbacks only record; what a reply has to tell is told here once
// curl has returned (a transfer that ended is off the multi handle by then), so readers may abort, delete or start
// replies from their slots.
//
// Threads: one per thread that makes requests, made with its first request (once libcurl was opened) and deleted
// when the thread ends (the GUI thread's with the application object).
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    static CurlMulti* forThisThread();
    ~CurlMulti() override;

    // The transfer runs from the next turn of the event loop; its reply is its CURLINFO_PRIVATE.
    void add(CURL* easy) { m_curl->multi_add_handle(m_handle, easy); }
    void remove(CURL* easy) { m_curl->multi_remove_handle(m_handle, easy); }
    // The reply has something to tell: told once curl has returned, at the latest on the next turn.
    void schedule(BoundedHttpReply* reply);

private:
    CurlMulti();
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* multi, void* watch);
    static int onTimer(CURLM* handle, long timeoutMs, void* multi);
    void drive(curl_socket_t socket, int events);
    void deliver();

    const CurlLibrary* m_curl;
    CURLM* m_handle = nullptr;
    QTimer m_timer;
    QList<QPointer<BoundedHttpReply>> m_pending;
    bool m_driving = false;
    bool m_deliveryPosted = false;
};
