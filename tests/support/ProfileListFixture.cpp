/*
 * Builds and tears down the profile list's objects around one device folder for each test.
 */
#include "ProfileListFixture.h"

#include "common/ProgramFolders.h"

#include <QDir>

bool ProfileListFixture::setUpList(const QString& device)
{
    // Removes every device's profiles, not only this one's, so each test starts with none.
    QDir(ProgramFolders::profileRoot()).removeRecursively();
    mFolder = ProgramFolders::profileRoot() + QLatin1Char('/') + device;
    if (!QDir().mkpath(mFolder))
        return false;
    mServices = std::make_unique<RecordingServices>();
    mController = std::make_unique<KConfigFileController>();
    mView = std::make_unique<HConfigView>();
    mServices->setConfigFileController(mController.get());
    mServices->setConfigView(mView.get());
    return true;
}

void ProfileListFixture::tearDownList()
{
    // The services go last, so the previous services return only after the view and controller are
    // gone.
    mView.reset();
    mController.reset();
    mServices.reset();
}
