#pragma once

#include <QString>

#include <curl/curl.h>

// libcurl, opened with the first transfer instead of by the dynamic loader at start: with it come its TLS, directory
// and SSH libraries (about 6 MB of memory), which a start that never reaches a server does without. The functions
// are looked up once, and curl's global state is set up with them; the library stays open until the process ends.
// Opening it takes about 10 ms: replies have it opened on a thread of its own (BoundedHttpReply::start).
//
// Threads: any. The first load() opens it (a second caller meanwhile waits for that one); wasTried() never waits.
struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_pause) easy_pause;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_assign) multi_assign;
    decltype(&::curl_multi_socket_action) multi_socket_action;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;

    // The library, opened and set up by the first call; nullptr when it could not be, with why in error().
    static const CurlLibrary* load();
    // Whether load() was called to its end (whether or not it opened the library): then it answers at once.
    static bool wasTried();
    static QString error();
    // The file load() opens (the library's own name unless a test names another); read by the first load().
    static void setFileName(const char* fileName);
};
