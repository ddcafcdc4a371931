// An HTTP answer's head as curl hands it on, one line at a time (a line ends at its LF): the check must keep its
// bounds whatever comes, and what it calls whole must keep the rules.

#include "FuzzSupport.h"

#include "online/HttpHeadCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkspace::instance();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    HttpHeadCheck check;
    int taken = 0;
    bool refused = false;
    for (int from = 0; from < bytes.size() && !refused;) {
        const int end = bytes.indexOf('\n', from);
        const int length = (end < 0 ? bytes.size() : end + 1) - from;
        refused = !check.take(bytes.constData() + from, length);
        taken += length;
        from += length;
    }
    FUZZ_CHECK(refused == check.isRefused());
    FUZZ_CHECK(!check.isRefused() || !check.error().isEmpty());
    if (check.isComplete() && !check.isRefused()) {
        FUZZ_CHECK(check.status() >= 200 && check.status() <= 999);
        FUZZ_CHECK(check.headers().size() <= HttpHeadCheck::kMaxHeaderFields);
        FUZZ_CHECK(check.contentLength() >= -1);
    }
    // Nothing is taken past the bound of the head and the trailer.
    FUZZ_CHECK(refused || taken <= HttpHeadCheck::kMaxHeadBytes + HttpHeadCheck::kMaxTrailerBytes);
    return 0;
}
