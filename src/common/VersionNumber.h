#pragma once

#include <QList>
#include <QString>

// Version texts as the server and the devices give them ("1.2.10", "V1.02", "256") compared as numbers: the runs of
// digits, left to right, each as a whole number, a missing one counting as 0. Text between them only separates
// them, so "1.10" is newer than "1.9" and "256" than "100", which a comparison of the texts gets wrong.
namespace VersionNumber {

// The numbers of a version text; empty when it holds no digit. A run too long for a number counts as the largest.
inline QList<qint64> parts(const QString& text)
{
    constexpr qint64 kLargest = 999999999999LL;
    QList<qint64> numbers;
    qint64 current = -1;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const int digit = c.unicode() - '0';
            current = current < 0 ? digit : qMin(kLargest, current * 10 + digit);
        } else if (current >= 0) {
            numbers.append(current);
            current = -1;
        }
    }
    if (current >= 0)
        numbers.append(current);
    return numbers;
}

// Below 0 when a is older than b, 0 when they name the same version, above 0 when a is newer.
inline int compare(const QString& a, const QString& b)
{
    const QList<qint64> left = parts(a);
    const QList<qint64> right = parts(b);
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qint64 l = left.value(i, 0);
        const qint64 r = right.value(i, 0);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// Whether offered is a version newer than current: only then is it offered. A version without a number is
// never newer; a current version without one (a device that did not say) is older than any that has one.
inline bool isNewer(const QString& offered, const QString& current)
{
    if (parts(offered).isEmpty())
        return false;
    if (parts(current).isEmpty())
        return true;
    return compare(offered, current) > 0;
}

} // namespace VersionNumber
