/*
 * Converts the pointer speed between the 1..20 scale and the -1..1 acceleration, and keeps the
 * process's installed backend, falling back to a static one that offers nothing.
 * deferredMouseSettings wraps a finder so that the real backend is made only when any of its
 * methods is first called; every call after that is forwarded to the backend found then.
 */
#include "platform/sys/SystemMouseSettings.h"

#include <QtGlobal>

#include <cmath>

namespace Platform {

namespace {

constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 20;
constexpr int kDefaultSpeed = 10;
constexpr double kStep = 0.1;

SystemMouseSettings* g_installed = nullptr;

class DeferredMouseSettings : public SystemMouseSettings
{
public:
    explicit DeferredMouseSettings(std::function<std::unique_ptr<SystemMouseSettings>()> find)
        : m_find(std::move(find))
    {
    }

    bool offersPointerSpeed() const override { return found()->offersPointerSpeed(); }
    bool offersWheelLines() const override { return found()->offersWheelLines(); }
    bool readPointerSpeed(int* value) override { return found()->readPointerSpeed(value); }
    bool writePointerSpeed(int value) override { return found()->writePointerSpeed(value); }
    bool readWheelLines(int* value) override { return found()->readWheelLines(value); }
    bool writeWheelLines(int value) override { return found()->writeWheelLines(value); }

private:
    // The first call runs m_find and then clears it, so the finder never runs twice; a null result
    // is replaced by NoSystemMouseSettings, so the returned pointer is never null. The members are
    // mutable because the const offers methods can be the first call.
    SystemMouseSettings* found() const
    {
        if (m_find) {
            m_found = m_find();
            m_find = nullptr;
            if (!m_found)
                m_found = std::make_unique<NoSystemMouseSettings>();
        }
        return m_found.get();
    }

    mutable std::function<std::unique_ptr<SystemMouseSettings>()> m_find;
    mutable std::unique_ptr<SystemMouseSettings> m_found;
};

} // namespace

std::unique_ptr<SystemMouseSettings> deferredMouseSettings(std::function<std::unique_ptr<SystemMouseSettings>()> find)
{
    return std::make_unique<DeferredMouseSettings>(std::move(find));
}

double accelerationOfSpeed(int speed)
{
    // Speed 15 gives (15 - 10) * 0.1 = 0.5. Speed 0 is first clamped to 1, which gives -0.9.
    return qBound(-1.0, (qBound(kMinSpeed, speed, kMaxSpeed) - kDefaultSpeed) * kStep, 1.0);
}

int speedOfAcceleration(double acceleration)
{
    // NaN and infinities give the default speed 10 rather than reaching lround.
    if (!std::isfinite(acceleration))
        return kDefaultSpeed;
    // lround rounds halves away from zero: -0.35 gives -4 and so speed 6. An acceleration of 2.0
    // gives 30, which is clamped to 20.
    return qBound(kMinSpeed, int(std::lround(acceleration / kStep)) + kDefaultSpeed, kMaxSpeed);
}

SystemMouseSettings* systemMouseSettings()
{
    if (g_installed)
        return g_installed;
    static NoSystemMouseSettings none;
    return &none;
}

void setSystemMouseSettings(SystemMouseSettings* settings)
{
    // The pointer is not owned, so the caller must keep the backend alive while it is installed.
    g_installed = settings;
}

} // namespace Platform
