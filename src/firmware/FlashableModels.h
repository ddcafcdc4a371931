#pragma once

#include "common/DeviceIds.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// The models the firmware updater can flash, with the updater that flashes each: the one list the firmware library
// picks its updater from and the firmware restoration offers its models from. One row per product id, the wired
// model and its wireless id where it has one. Every list here is read from the model catalogue (DeviceIds.h): a
// model is flashable when its row names an updater. The functions taking a range of rows serve the checks that
// add a model of their own.
namespace FlashableModels {

using Updater = DeviceIds::Updater;

struct Row {
    const char* name;
    quint16 pid;
    Updater updater;
};

constexpr const DeviceIds::Model* catalogueBegin() { return DeviceIds::kModels; }
constexpr const DeviceIds::Model* catalogueEnd()
{
    return DeviceIds::kModels + sizeof(DeviceIds::kModels) / sizeof(DeviceIds::kModels[0]);
}

constexpr int countRows(const DeviceIds::Model* first, const DeviceIds::Model* last)
{
    int n = 0;
    for (const DeviceIds::Model* m = first; m != last; ++m)
        n += m->firmware.updater != Updater::None ? 1 : 0;
    return n;
}

constexpr int kRowCount = countRows(catalogueBegin(), catalogueEnd());
static_assert(kRowCount == 55, "the model table has 55 entries");

namespace detail {
constexpr std::array<Row, kRowCount> catalogueRows()
{
    std::array<Row, kRowCount> rows{};
    std::size_t i = 0;
    for (const DeviceIds::Model* m = catalogueBegin(); m != catalogueEnd(); ++m) {
        if (m->firmware.updater != Updater::None)
            rows[i++] = Row{m->firmwareName(), m->pid, m->firmware.updater};
    }
    return rows;
}
} // namespace detail

// Every flashable model, in the catalogue's order.
inline constexpr std::array<Row, kRowCount> kRows = detail::catalogueRows();

// The same rows from any range of catalogue rows.
inline QVector<Row> rowsOf(const DeviceIds::Model* first, const DeviceIds::Model* last)
{
    QVector<Row> rows;
    for (const DeviceIds::Model* m = first; m != last; ++m) {
        if (m->firmware.updater != Updater::None)
            rows.append(Row{m->firmwareName(), m->pid, m->firmware.updater});
    }
    return rows;
}

// The names of the wired models an updater flashes, in the catalogue's order.
inline QStringList wiredNames(Updater updater, const DeviceIds::Model* first = catalogueBegin(),
                              const DeviceIds::Model* last = catalogueEnd())
{
    QStringList names;
    for (const DeviceIds::Model* m = first; m != last; ++m) {
        if (m->firmware.updater == updater && m->link == DeviceIds::Link::Wired)
            names.append(QString::fromLatin1(m->firmwareName()));
    }
    return names;
}

// The names of a download series of the update server, in the catalogue's order.
inline QStringList seriesNames(int series, const DeviceIds::Model* first = catalogueBegin(),
                               const DeviceIds::Model* last = catalogueEnd())
{
    QStringList names;
    for (const DeviceIds::Model* m = first; m != last; ++m) {
        if (series != 0 && m->firmware.series == series)
            names.append(QString::fromLatin1(m->seriesName()));
    }
    return names;
}

// The download series of a model by its name there; 0 when it is in none.
inline int seriesOf(const QString& name, const DeviceIds::Model* first = catalogueBegin(),
                    const DeviceIds::Model* last = catalogueEnd())
{
    for (const DeviceIds::Model* m = first; m != last; ++m) {
        if (m->firmware.series != 0 && name == QLatin1String(m->seriesName()))
            return m->firmware.series;
    }
    return 0;
}

// The update files of the models that have one, by the updater's name of the model.
inline QHash<QString, QString> updateFiles(const DeviceIds::Model* first = catalogueBegin(),
                                           const DeviceIds::Model* last = catalogueEnd())
{
    QHash<QString, QString> files;
    for (const DeviceIds::Model* m = first; m != last; ++m) {
        if (m->firmware.file)
            files.insert(QString::fromLatin1(m->firmwareName()), QString::fromLatin1(m->firmware.file));
    }
    return files;
}

// Whether a row's name is a wireless id's (the "_WIRELESS" names), which are flashed over the cable as their wired
// model.
inline bool isWirelessName(const QString& name)
{
    return name.endsWith(QLatin1String("_WIRELESS"));
}

// The models a restoration offers, where no device says which it is: every model of the table but the wireless
// ids, which are flashed as their wired model, sorted by name.
inline QStringList restorable()
{
    QStringList names;
    for (const Row& r : kRows) {
        const QString name = QString::fromLatin1(r.name);
        if (!isWirelessName(name))
            names.append(name);
    }
    names.sort();
    return names;
}

} // namespace FlashableModels
