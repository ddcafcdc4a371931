#pragma once

#include "common/DeviceIds.h"

#include <QString>
#include <QStringList>

// The models the firmware updater can flash, with the updater that flashes each: the one list the firmware library
// picks its updater from and the firmware restoration offers its models from. One row per product id, the wired
// model and its wireless id where it has one.
namespace FlashableModels {

enum class Updater {
    None,
    Cawdor,         // HID bootloader transfer
    CawdorNordic,   // Nordic DFU through nrfutil
    Hollis,         // per-model update program reporting over the pipe
    Oakham,         // flashing program, then the id write-back
    Rushton,        // the model's own flashing program
    Ulverd,         // flashing program with its runtime copied beside it
};

struct Row {
    const char* name;
    quint16 pid;
    Updater updater;
};

namespace detail {
constexpr quint16 W(const char* model) { return DeviceIds::mousePid(model, true); }
constexpr quint16 P(const char* model) { return DeviceIds::mousePid(model); }
} // namespace detail

// Every wired model with its wireless id where it has one. A 0 here is a model missing from the id header.
inline constexpr Row kRows[] = {
    {"YARRIN", detail::P("YARRIN"), Updater::Cawdor},
    {"YARRIN_WIRELESS", detail::W("YARRIN"), Updater::Cawdor},
    {"ZENNOR", detail::P("ZENNOR"), Updater::Cawdor},
    {"ZENNOR_WIRELESS", detail::W("ZENNOR"), Updater::Cawdor},
    {"ABBERLY", detail::P("ABBERLY"), Updater::Cawdor},
    {"ABBERLY_WIRELESS", detail::W("ABBERLY"), Updater::Cawdor},
    {"FARRANT", detail::P("FARRANT"), Updater::Cawdor},
    {"FARRANT_WIRELESS", detail::W("FARRANT"), Updater::Cawdor},
    {"GADSBY", detail::P("GADSBY"), Updater::Cawdor},
    {"GADSBY_WIRELESS", detail::W("GADSBY"), Updater::Cawdor},
    {"ICKWOR", detail::P("ICKWOR"), Updater::Cawdor},
    {"ICKWOR_WIRELESS", detail::W("ICKWOR"), Updater::Cawdor},
    {"KELHAM", detail::P("KELHAM"), Updater::Cawdor},
    {"KELHAM_WIRELESS", detail::W("KELHAM"), Updater::Cawdor},

    {"JARROW_NORDIC", detail::P("JARROW_NORDIC"), Updater::CawdorNordic},
    {"JARROW_NORDIC_WIRELESS", detail::W("JARROW_NORDIC"), Updater::CawdorNordic},
    {"KELHAM_NORDIC", detail::P("KELHAM_NORDIC"), Updater::CawdorNordic},
    {"KELHAM_NORDIC_WIRELESS", detail::W("KELHAM_NORDIC"), Updater::CawdorNordic},
    {"NESBIT", detail::P("NESBIT"), Updater::CawdorNordic},
    {"NESBIT_WIRELESS", detail::W("NESBIT"), Updater::CawdorNordic},
    {"JESSAM", detail::P("JESSAM"), Updater::CawdorNordic},
    {"JESSAM_WIRELESS", detail::W("JESSAM"), Updater::CawdorNordic},
    {"DALLOW", detail::P("DALLOW"), Updater::CawdorNordic},
    {"DALLOW_WIRELESS", detail::W("DALLOW"), Updater::CawdorNordic},
    {"HEBDEN", detail::P("HEBDEN"), Updater::CawdorNordic},
    {"HEBDEN_WIRELESS", detail::W("HEBDEN"), Updater::CawdorNordic},
    {"LYDFORD", detail::P("LYDFORD"), Updater::CawdorNordic},
    {"LYDFORD_WIRELESS", detail::W("LYDFORD"), Updater::CawdorNordic},
    {"BRACKLY", detail::P("BRACKLY"), Updater::CawdorNordic},
    {"BRACKLY_WIRELESS", detail::W("BRACKLY"), Updater::CawdorNordic},
    {"BALSOM", detail::P("BALSOM"), Updater::CawdorNordic},
    {"BALSOM_WIRELESS", detail::W("BALSOM"), Updater::CawdorNordic},
    {"CORLIS", detail::P("CORLIS"), Updater::CawdorNordic},
    {"CORLIS_WIRELESS", detail::W("CORLIS"), Updater::CawdorNordic},
    {"ELWIN", detail::P("ELWIN"), Updater::CawdorNordic},
    {"ELWIN_WIRELESS", detail::W("ELWIN"), Updater::CawdorNordic},

    {"QUENBY_8A", DeviceIds::kKeyboardWired, Updater::Hollis},
    {"QUENBYRGB", DeviceIds::kRgbKeyboard, Updater::Hollis},
    {"HARLO_Hollis", detail::P("HARLO_Hollis"), Updater::Hollis},
    {"DUNMOR_Hollis", detail::P("DUNMOR_Hollis"), Updater::Hollis},

    {"DUNMOR", detail::P("DUNMOR"), Updater::Oakham},
    {"HARLO", detail::P("HARLO"), Updater::Oakham},
    {"IVELL", detail::P("IVELL"), Updater::Oakham},
    {"GARRICK", detail::P("GARRICK"), Updater::Oakham},
    {"LORRIM", detail::P("LORRIM"), Updater::Oakham},
    {"KINLOCH", detail::P("KINLOCH"), Updater::Oakham},

    {"SELWIN", detail::P("SELWIN"), Updater::Rushton},
    {"TAMSIN", detail::P("TAMSIN"), Updater::Rushton},
    {"EDRIS", detail::P("EDRIS"), Updater::Rushton},
    {"VARLO", detail::P("VARLO"), Updater::Rushton},
    {"WENDAL", detail::P("WENDAL"), Updater::Rushton},
    {"ORLAN", detail::P("ORLAN"), Updater::Rushton},
    {"PEMBRY", detail::P("PEMBRY"), Updater::Rushton},

    {"ULVERD", detail::P("ULVERD"), Updater::Ulverd},
    {"ULVERD_LOW", detail::P("ULVERD_LOW"), Updater::Ulverd},
};

constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));
static_assert(kRowCount == 55, "the model table has 55 entries");

constexpr bool allIdsKnown()
{
    for (const Row& r : kRows) {
        if (r.pid == 0)
            return false;
    }
    return true;
}
static_assert(allIdsKnown(), "every model of the table has an id in the id header");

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
