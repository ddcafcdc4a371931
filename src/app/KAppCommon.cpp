/*
 * A single shared object that gives the program's name, version, download page and folder paths,
 * with the paths taken from ProgramFolders. It also chooses the window scale. autoScale() reads
 * the primary screen's size in physical pixels and its logical DPI, and autoScaleFactor() turns
 * these into a factor. fittingScale() lowers a requested scale until the fixed-size window fits
 * the available area.
 */
#include "app/KAppCommon.h"

#include "common/ProgramFolders.h"
#include "common/VersionNumber.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>

KAppCommon* KAppCommon::instance()
{
    static KAppCommon common;
    return &common;
}

KAppCommon::KAppCommon() = default;

QString KAppCommon::getAppVersion() const
{
    return QStringLiteral("1.2.1");
}

bool KAppCommon::isNewerVersion(const QString& offered, const QString& current) const
{
    return VersionNumber::isNewer(offered, current);
}

QString KAppCommon::getAppName() const
{
    return QStringLiteral("Corvane");
}

QString KAppCommon::getQuorUrl() const
{
    return QStringLiteral("https://www.corvane.example/download");
}

QString KAppCommon::getAppConfigPath() const
{
    return ProgramFolders::configLocation() + QStringLiteral("/AppConfig.ini");
}

QString KAppCommon::getAppFolderPath() const
{
    return ProgramFolders::programFolder();
}

QString KAppCommon::getAppConfigFolderPath() const
{
    return ProgramFolders::configLocation();
}

QString KAppCommon::getMSConfigFolderPath() const
{
    return ProgramFolders::profileRoot();
}

QString KAppCommon::getMacroFolderPath() const
{
    return ProgramFolders::macroRoot();
}

QString KAppCommon::getPictureFolderPath() const
{
    return ProgramFolders::configLocation() + QStringLiteral("/picture");
}

QString KAppCommon::getFwFileFolderPath() const
{
    return ProgramFolders::configLocation() + QStringLiteral("/fw");
}

QString KAppCommon::getUpdateFolderPath() const
{
    return ProgramFolders::updateRoot();
}

float KAppCommon::autoScaleFactor(int width, int height, int dpi, float current)
{
    enum class ScreenClass { None, FullHd, Uhd };
    bool large = false;
    ScreenClass screenClass = ScreenClass::None;
    float factor = current;
    // Example: 1366x768 fails the first two tests and gets 0.65 from the third, then returns at
    // once because the screen is not large.
    if (width >= 1920 && height >= 1080) {
        large = true;
        if (width == 1920 && height == 1080)
            screenClass = ScreenClass::FullHd;
        else if (width >= 3656 && height >= 2160)
            screenClass = ScreenClass::Uhd;
    } else if (width >= 1280 && height >= 1024) {
        factor = 0.6f;
    } else if (width >= 1024 && height >= 768) {
        factor = 0.65f;
    }
    const int extra = dpi - 96;
    // Only large screens from 96 to 216 DPI are looked up in the table. Everything else keeps the
    // factor chosen above.
    if (dpi < 96 || !large || extra > 120)
        return factor;
    struct Row { int extra; float uhd; float fullHd; float none; };
    // A negative entry leaves the factor as it is.
    static constexpr Row kRows[] = {
        {0, -1.0f, 0.75f, -1.0f}, {24, 0.9f, 0.88f, 0.88f}, {48, 0.85f, 0.5f, 0.5f},
        {72, 0.7f, 0.48f, 0.48f}, {96, 0.7f, 0.5f, 0.5f},   {120, 0.7f, 0.46f, 0.46f},
    };
    // Example: 1920x1080 at 120 DPI gives extra 24, the FullHd column, and 0.88. 2560x1440 at 144
    // DPI gives extra 48, the None column, and 0.5. An extra between rows, such as 14, matches no
    // row and keeps the current factor.
    for (const Row& row : kRows) {
        if (row.extra != extra)
            continue;
        const float chosen = screenClass == ScreenClass::Uhd      ? row.uhd
                             : screenClass == ScreenClass::FullHd ? row.fullHd
                                                                  : row.none;
        return chosen < 0 ? factor : chosen;
    }
    return factor;
}

float KAppCommon::fittingScale(float asked, int availableWidth, int availableHeight)
{
    if (availableWidth <= 0 || availableHeight <= 0)
        return asked;
    // The smaller of the two ratios decides, so both sides of the window fit.
    const double fits = std::min(double(availableWidth) / kWindowWidth, double(availableHeight) / kWindowHeight);
    // Example: fits 0.834 and asked 1.0 give floor(83.4)/100 = 0.83. An asked value of 0.8 is
    // returned unchanged.
    if (double(asked) <= fits)
        return asked;
    // Rounded down, so that the lengths the window lays out stay within the area.
    return float(std::floor(fits * 100.0) / 100.0);
}

void KAppCommon::autoScale(bool enabled)
{
    if (!enabled)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Physical pixels: a 1920x1080 logical size at ratio 2 becomes 3840x2160, which is the Uhd
    // class.
    const QSize size = screen->size() * screen->devicePixelRatio();
    // m_scale goes in as the current value, so screens and DPIs the table does not cover keep the
    // present scale.
    setScale(autoScaleFactor(size.width(), size.height(), qRound(screen->logicalDotsPerInchX()), m_scale));
}
