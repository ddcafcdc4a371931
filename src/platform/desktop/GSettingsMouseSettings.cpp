// GIO's headers name struct members "signals": they come before any Qt header.
#include <gio/gio.h>

#include "platform/desktop/GSettingsMouseSettings.h"

#include <QDebug>

#include <dlfcn.h>

namespace Platform {

namespace {

// GIO is opened when a GNOME-family session first asks for its settings, not linked: every other start (and
// every other desktop) goes without loading it and the libraries it brings, which took a few milliseconds of
// each start before the window. The library stays loaded for the rest of the run.
struct Gio {
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup = nullptr;
    decltype(&g_settings_schema_has_key) schemaHasKey = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new) settingsNew = nullptr;
    decltype(&g_settings_get_double) getDouble = nullptr;
    decltype(&g_settings_set_double) setDouble = nullptr;
    decltype(&g_settings_sync) sync = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
};

template <typename Function>
bool resolve(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

// Null when the library, or one of its functions, is missing.
const Gio* gio()
{
    static const Gio* const loaded = []() -> const Gio* {
        void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qWarning().noquote() << "[Warning] GSettings unavailable:" << dlerror();
            return nullptr;
        }
        static Gio functions;
        // g_object_unref is GObject's, found through GIO's own dependencies.
        const bool complete
            = resolve(library, "g_settings_schema_source_get_default", &functions.schemaSourceGetDefault)
            && resolve(library, "g_settings_schema_source_lookup", &functions.schemaSourceLookup)
            && resolve(library, "g_settings_schema_has_key", &functions.schemaHasKey)
            && resolve(library, "g_settings_schema_unref", &functions.schemaUnref)
            && resolve(library, "g_settings_new", &functions.settingsNew)
            && resolve(library, "g_settings_get_double", &functions.getDouble)
            && resolve(library, "g_settings_set_double", &functions.setDouble)
            && resolve(library, "g_settings_sync", &functions.sync)
            && resolve(library, "g_object_unref", &functions.objectUnref);
        if (!complete) {
            qWarning() << "[Warning] GSettings unavailable: the GIO library lacks a function it needs";
            return nullptr;
        }
        return &functions;
    }();
    return loaded;
}

} // namespace

std::unique_ptr<GSettingsMouseSettings> GSettingsMouseSettings::create()
{
    const Gio* g = gio();
    if (!g)
        return nullptr;
    // Looked up first: GSettings ends the process when asked for a schema it does not have.
    GSettingsSchemaSource* source = g->schemaSourceGetDefault();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g->schemaSourceLookup(source, kSchema, TRUE);
    if (!schema)
        return nullptr;
    const bool hasSpeed = g->schemaHasKey(schema, kSpeedKey);
    g->schemaUnref(schema);
    if (!hasSpeed)
        return nullptr;
    return std::unique_ptr<GSettingsMouseSettings>(new GSettingsMouseSettings(g->settingsNew(kSchema)));
}

GSettingsMouseSettings::GSettingsMouseSettings(GSettings* settings)
    : m_settings(settings)
{
}

GSettingsMouseSettings::~GSettingsMouseSettings()
{
    // Made only once the library was found.
    if (m_settings)
        gio()->objectUnref(m_settings);
}

bool GSettingsMouseSettings::readPointerSpeed(int* value)
{
    if (!m_settings)
        return false;
    *value = speedOfAcceleration(gio()->getDouble(m_settings, kSpeedKey));
    return true;
}

bool GSettingsMouseSettings::writePointerSpeed(int value)
{
    if (!m_settings || !gio()->setDouble(m_settings, kSpeedKey, accelerationOfSpeed(value)))
        return false;
    // Written through before the call returns, so another program (or a check) sees it at once.
    gio()->sync();
    return true;
}

} // namespace Platform
