#pragma once

#include "RecordingServices.h"

#include "profiles/HConfigView.h"
#include "profiles/KConfigFileController.h"

#include <QString>

#include <memory>

// The profile list as the window has it: recording services with a profile-file controller and the list view
// linked in, over an emptied profile folder of one device. A test class takes it as a second base and calls
// setUpList() from init() and tearDownList() from cleanup(). GUI thread only, as the objects it makes.
class ProfileListFixture
{
protected:
    // Empties the profile root, makes the device's folder (mFolder) and links a fresh controller and view;
    // false when the folder could not be made.
    bool setUpList(const QString& device = QStringLiteral("ZEPHRA"));
    // The view, the controller and the services go, in that order.
    void tearDownList();

    QString mFolder;
    std::unique_ptr<RecordingServices> mServices;
    std::unique_ptr<KConfigFileController> mController;
    std::unique_ptr<HConfigView> mView;
};
