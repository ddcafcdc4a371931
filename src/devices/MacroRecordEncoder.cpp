/*
 * Builds the byte record of one macro for the register families. The size is summed first, so a
 * macro too big for a slot is refused before any byte is written. Each event is then written at
 * the running offset, and a delay patches the delay word of the event before it instead of adding
 * bytes. The repeat word goes in at the start and the length word last, once the final offset is
 * known. Every failure returns an empty array after one log line.
 */
#include "devices/MacroRecordEncoder.h"

#include "common/keys/MacroPlayType.h"

#include <QDebug>

namespace MacroRecordEncoder {

namespace {

bool isNullMove(const KMacroItem& item)
{
    return item.value1 == 0 && item.value2 == 0;
}

// Bytes one event adds to the record. Delays and null moves add none, and encode advances its
// offset by the same amounts, so a record allocated from encodedSize is filled exactly.
int eventSize(const KMacroItem& item)
{
    switch (KMacroItem::normalizedType(item.type)) {
    case KMacroItem::KeyboardKey:
    case KMacroItem::MouseButton:
        return kButtonEventSize;
    case KMacroItem::Pointer:
        return isNullMove(item) ? 0 : kMoveEventSize;
    default:
        return 0;
    }
}

void putWord(QByteArray& record, int offset, int value)
{
    record[offset] = char(value & 0xFF);
    record[offset + 1] = char((value >> 8) & 0xFF);
}

// The repeat word for a play type, or -1 for an unknown one. A cycle count is capped below the two
// special codes: a repeat of 70000 is stored as 0xFFFD, so it can never read as the toggle or hold
// code.
int repeatField(int playType, int repeat)
{
    switch (playType) {
    case MacroPlayCycles: return qBound(0, repeat, kMaxRepeat);
    case MacroPlayToggle: return 0xFFFE;
    case MacroPlayWhilePressed: return 0xFFFF;
    default: return -1;
    }
}

} // namespace

quint8 mouseButtonCode(int button)
{
    switch (button) {
    case 1: return 0xF0;  // left
    case 2: return 0xF2;  // middle
    case 3: return 0xF1;  // right
    default: return 0;
    }
}

int encodedSize(const QVector<KMacroItem>& list)
{
    int size = kHeaderSize;
    for (const KMacroItem& item : list)
        size += eventSize(item);
    return size;
}

QByteArray encode(const Format& format, bool ignoreDelay, int playType, const QVector<KMacroItem>& list, int repeat)
{
    const int repeatWord = repeatField(playType, repeat);
    if (repeatWord < 0) {
        qDebug() << "[Error] macro play type" << playType;
        return QByteArray();
    }
    const int size = encodedSize(list);
    if (size > format.recordSize) {
        qDebug() << "[Error] macro needs" << size << "bytes, a record holds" << format.recordSize;
        return QByteArray();
    }

    QByteArray record(size, '\0');
    putWord(record, 2, repeatWord);

    int next = kHeaderSize;  // where the next event goes
    int last = -1;           // start of the last event written; -1 before the first
    int lastDelay = 0;       // the wait after the last event so far
    bool lastWasMove = false;
    bool released = false;   // the last key or button event was a release

    for (const KMacroItem& item : list) {
        const int type = KMacroItem::normalizedType(item.type);
        switch (type) {
        case KMacroItem::KeyboardKey:
        case KMacroItem::MouseButton: {
            const bool isKey = type == KMacroItem::KeyboardKey;
            const quint8 code = isKey ? quint8(item.value1) : mouseButtonCode(item.value1);
            // The code byte holds only the low byte of the usage, so a usage such as 0x1E0 is
            // refused rather than written as 0xE0.
            if (isKey && (item.value1 < 0 || item.value1 > 0xFF)) {
                qDebug() << "[Error] macro event value out of range" << type << item.value1;
                return QByteArray();
            }
            last = next;
            next += kButtonEventSize;
            // A new event starts with zero delay: word 1 for a press, 0 for a release. A delay
            // that follows rewrites this word.
            putWord(record, last, item.isUp ? 0 : 1);
            record[last + 2] = char(code);
            released = item.isUp;
            lastDelay = 0;
            lastWasMove = false;
            break;
        }
        case KMacroItem::Delay: {
            // With no event written yet, there is no delay word to patch, so the delay is dropped.
            if (last < 0)
                break;
            // For example, with delaysAddUp, a press followed by delays of 100 and 50 gives
            // lastDelay 150 and the word 150*2+1 = 301. Without delaysAddUp the word is 50*2+1 =
            // 101. lastDelay goes back to 0 at each new event.
            const int delay = ignoreDelay ? format.ignoredDelayMs : qBound(format.minDelayMs, item.value1, kMaxDelayMs);
            lastDelay = format.delaysAddUp ? qMin(lastDelay + delay, kMaxDelayMs) : delay;
            putWord(record, last, lastDelay * 2 + (released ? 0 : 1));
            lastWasMove = false;
            break;
        }
        case KMacroItem::Pointer: {
            if (isNullMove(item))
                break;
            // The vertical distance goes out negated; widened first so that no stored value overflows.
            const int x = int(qBound<qint64>(kMoveMin, item.value1, kMoveMax));
            const int y = int(qBound<qint64>(kMoveMin, -qint64(item.value2), kMoveMax));
            last = next;
            next += kMoveEventSize;
            record[last + 2] = char(kMoveCode);
            // For example, value2 = 10 is sent as y = -10, whose 12-bit form is 0xFF6: the low
            // nibble of byte 3 becomes F and byte 5 becomes 0xF6.
            record[last + 3] = char(format.moveHighBits ? format.moveHighBits(x, y)
                                                        : (((x >> 8) & 0x0F) << 4) | ((y >> 8) & 0x0F));
            record[last + 4] = char(x & 0xFF);
            record[last + 5] = char(y & 0xFF);
            lastDelay = 0;
            lastWasMove = true;
            break;
        }
        default:
            qDebug() << "[Error] macro event type" << item.type;
            return QByteArray();
        }
    }
    // A trailing move is given word 3, that is 1 ms with the press bit set.
    if (lastWasMove)
        putWord(record, last, 3);

    // The length word is next, the offset after the final event, which equals encodedSize when
    // encode succeeds.
    putWord(record, 0, next);
    return record;
}

} // namespace MacroRecordEncoder
