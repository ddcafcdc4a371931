/*
 * Opens libcurl with dlopen on first need, fills a CurlLibrary table with each function it uses,
 * and runs curl_global_init once they are all found. open() builds that outcome once, kept in the
 * function-local static of opened(), so load(), error() and wasTried() all read the same result. A
 * failure at any step leaves ok false with its reason in error. setFileName counts only before the
 * first load(), since the static is built once.
 */
#include "online/CurlLibrary.h"

#include <atomic>

#include <dlfcn.h>

namespace {

// Read only by open() and its messages; setFileName stores the caller's pointer itself, so that
// string has to outlive the first load().
const char* g_fileName = "libcurl.so.4";
// Atomic because wasTried() may run on another thread while the first load() is still inside
// open().
std::atomic<bool> g_tried {false};

// The outcome of one attempt; functions past the first missing one stay null from the
// value-initialised table.
struct Opened {
    CurlLibrary functions {};
    bool ok = false;
    QString error;
};

// Casts what dlsym found to the pointer's own type; a missing name sets error to the file and that
// function. The && chain in open() stops at the first false, so error names only the first missing
// function.
template <typename Function> bool lookUp(void* library, const char* name, Function& function, QString& error)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        error = QStringLiteral("%1 has no function %2").arg(QString::fromLocal8Bit(g_fileName), QLatin1String(name));
    return function != nullptr;
}

Opened open()
{
    Opened opened;
    void* library = dlopen(g_fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        opened.error = why ? QString::fromLocal8Bit(why)
                           : QStringLiteral("%1 cannot be opened").arg(QString::fromLocal8Bit(g_fileName));
        return opened;
    }
    CurlLibrary& f = opened.functions;
    // Needed once, right here, so it is kept out of the table callers get.
    decltype(&::curl_global_init) globalInit = nullptr;
    QString& error = opened.error;
    const bool found = lookUp(library, "curl_global_init", globalInit, error)
        && lookUp(library, "curl_easy_init", f.easy_init, error)
        && lookUp(library, "curl_easy_cleanup", f.easy_cleanup, error)
        && lookUp(library, "curl_easy_setopt", f.easy_setopt, error)
        && lookUp(library, "curl_easy_getinfo", f.easy_getinfo, error)
        && lookUp(library, "curl_easy_pause", f.easy_pause, error)
        && lookUp(library, "curl_easy_strerror", f.easy_strerror, error)
        && lookUp(library, "curl_multi_init", f.multi_init, error)
        && lookUp(library, "curl_multi_cleanup", f.multi_cleanup, error)
        && lookUp(library, "curl_multi_setopt", f.multi_setopt, error)
        && lookUp(library, "curl_multi_add_handle", f.multi_add_handle, error)
        && lookUp(library, "curl_multi_remove_handle", f.multi_remove_handle, error)
        && lookUp(library, "curl_multi_assign", f.multi_assign, error)
        && lookUp(library, "curl_multi_socket_action", f.multi_socket_action, error)
        && lookUp(library, "curl_multi_info_read", f.multi_info_read, error)
        && lookUp(library, "curl_slist_append", f.slist_append, error)
        && lookUp(library, "curl_slist_free_all", f.slist_free_all, error);
    // Kept open even then: what it loaded with it may not be unloaded safely.
    if (!found)
        return opened;
    // Runs only when every look-up succeeded, and at most once per process because it sits inside
    // the static's one-time initialisation.
    const CURLcode initialised = globalInit(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) {
        error = QStringLiteral("%1 could not be set up (error %2)")
                    .arg(QString::fromLocal8Bit(g_fileName))
                    .arg(int(initialised));
        return opened;
    }
    opened.ok = true;
    return opened;
}

const Opened& opened()
{
    static const Opened library = open();
    // Marked once the static is whole: a caller that sees the mark never waits in load().
    g_tried = true;
    return library;
}

} // namespace

const CurlLibrary* CurlLibrary::load()
{
    const Opened& library = opened();
    // Null on any failure; the reason is then in error().
    return library.ok ? &library.functions : nullptr;
}

bool CurlLibrary::wasTried()
{
    return g_tried;
}

QString CurlLibrary::error()
{
    // Calls opened() itself, so asking for the error before any load() opens the library; empty
    // when it opened.
    return opened().error;
}

void CurlLibrary::setFileName(const char* fileName)
{
    g_fileName = fileName;
}
