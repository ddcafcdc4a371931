#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <curl/curl.h>

class BoundedHttpReply;

// libcurl's multi interface driven by the event loop of one thread: curl tells which sockets to watch (one
// QSocketNotifier per socket and direction) and when to call it back (one single-shot QTimer); every socket event
// and the timer hand control to curl_multi_socket_action, which moves every transfer of the thread on. Name
// look-ups run on curl's own resolver threads, so nothing here blocks.
//
// curl's callbacks only record (BoundedHttpReply's header, body and progress callbacks); what a reply has to tell
// its reader is told here, after curl has returned, so that a reader may abort, delete or start replies from its
// slots. Transfers that ended are taken off the multi handle before their reply hears of it.
//
// Threads: one per thread that makes requests, made with its first request and deleted when the thread ends (the
// GUI thread's with the application object); everything runs on that thread.
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    static CurlMulti* forThisThread();
    ~CurlMulti() override;

    // The transfer runs from the next turn of the event loop; its reply is its CURLINFO_PRIVATE.
    void add(CURL* easy);
    void remove(CURL* easy);
    // The reply has something to tell: told once curl has returned, at the latest on the next turn.
    void schedule(BoundedHttpReply* reply);

private:
    CurlMulti();
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* multi, void* watch);
    static int onTimer(CURLM* handle, long timeoutMs, void* multi);
    void drive(curl_socket_t socket, int events);
    void deliver();

    CURLM* m_handle = nullptr;
    QTimer m_timer;
    QList<QPointer<BoundedHttpReply>> m_pending;
    bool m_driving = false;
    bool m_deliveryPosted = false;
};
