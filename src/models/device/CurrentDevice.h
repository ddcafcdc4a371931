#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class HWork;
class KBaseDevice;

// The current device as the device models use it.
//
// Threads: GUI thread only.
namespace CurrentDevice {

// The current device, or null when there is none or it has been unplugged: nothing may be started on it.
KBaseDevice* writable();

// Another device than asked is current now (opened while asked's request was under way): what asked answers
// is not for the page or the profile shown. False while no device is current (one unplugged answers as before).
bool anotherShown(KBaseDevice* asked);

// When another device than asked is shown: logs that the answer of the request named what is dropped, ends the
// busy indicator and returns true; the caller then leaves the page and the profile shown, which are the other
// device's, untouched.
bool dropAnswerOfAnother(KBaseDevice* asked, const QString& what);

// Reads the device's layout document on the pool through work; done receives it on the GUI thread, unless
// the document is empty (a resource that is missing or did not parse).
void readLayout(HWork& work, KBaseDevice* device, std::function<void(QJsonObject)> done);

// A flag of the current device's layout ("hasCurrentDpi", "hasOled"), from the document the device holds from
// its creation on; fallback when there is no device or its layout does not name the flag. The device view model
// reads the same flags on the pool once the device has opened, too late for the models that read the device at
// its opening.
bool layoutFlag(const QString& name, bool fallback);

} // namespace CurrentDevice
