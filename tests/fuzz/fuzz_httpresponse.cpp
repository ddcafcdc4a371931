// An HTTP answer as a server sends it, in reads of any size, ended by the connection's close: the parser must
// keep its bounds whatever comes, and what it calls whole must be whole.

#include "FuzzSupport.h"

#include "online/HttpResponseParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzWorkspace::instance();
    if (size < 2)
        return 0;
    // The first byte chooses how the answer is cut into reads, the second whether the connection ends after it;
    // the answer follows.
    const int piece = 1 + data[0] % 64;
    const bool closes = data[1] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2, int(size) - 2);
    HttpResponseParser parser;
    QByteArray body;
    int taken = 0;
    for (int offset = 0; offset < bytes.size() && taken == offset; offset += piece)
        taken += parser.feed(bytes.mid(offset, piece), &body);
    if (closes)
        parser.finish();
    FUZZ_CHECK(taken <= bytes.size());
    FUZZ_CHECK(body.size() == parser.bodyReceived());
    FUZZ_CHECK(body.size() <= taken);
    // Nothing of the body before the head was whole.
    FUZZ_CHECK(parser.isHeadComplete() || body.isEmpty());
    if (parser.state() == HttpResponseParser::State::Failed)
        FUZZ_CHECK(!parser.error().isEmpty());
    if (parser.state() == HttpResponseParser::State::Done) {
        FUZZ_CHECK(parser.status() >= 200 && parser.status() <= 999);
        FUZZ_CHECK(parser.headers().size() <= HttpResponseParser::kMaxHeaderFields);
        if (parser.framing() == HttpResponseParser::Framing::Length)
            FUZZ_CHECK(body.size() == parser.contentLength());
    }
    return 0;
}
