#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class LogCapture;
class QObject;
class QQuickItem;
class QQuickWindow;
class QWindow;

// What the tests of the real main window share: finding the window's objects by name and type, and the QML
// faults among the log lines.
namespace WindowTestSupport {

// The main window makes its pages and popups the first time they are shown. The finders below look in what is made;
// when they find nothing below the window itself, every page of the device shown and every popup is made (as the
// program makes them when they are reached) and they look again, so a test finds what the window holds whether or
// not the user went there first.

// Items below root with this object name, depth first (see quickTreeBelow).
QList<QQuickItem*> findItems(QObject* root, const QString& name);
QQuickItem* findItem(QObject* root, const QString& name);
// The item below root with this object name once it is made, null when it is not made within the bound. A list
// makes the rows coming into view as it needs them; one it had begun making in the background is finished by the
// window a few milliseconds later, and the rows after it only then.
QQuickItem* madeItem(QObject* root, const QString& name);
// Any object below root with this object name (popups are no items).
QObject* findObject(QObject* root, const QString& name);
// What the main window made on demand under that name (its pages and popups), or null while it is not made.
QObject* madeObject(QObject* window, const QString& name);
// The document an object was made from ("HLoadDialog_new"), without QML's type suffix.
QString typeOf(QObject* object);
// The first object of that document below root; null when there is none.
QObject* findOfType(QObject* root, const QString& type);
// Whether some object of that document below root is visible (what is not made yet is not shown).
bool isShown(QObject* root, const QString& type);
// Page n of the main window (1 to 9, as the navigation bar numbers them), made now if it was not yet; null for a
// number without a page.
QQuickItem* page(QObject* window, int n);
// Shows page n as the navigation does and waits until it is the page shown: a page still to be made is shown once
// it has been made, the page before staying until then (the navigation's entry "page<n>" is visible all along).
void showPage(QQuickWindow* window, int n);
// Numbered popup n, made now if it was not yet; null for a number without a popup.
QObject* popup(QObject* window, int n);
// The numbers that hold a popup, in order.
QList<int> popupNumbers(QObject* window);
// The documents of the numbered popups open now ("HLogin_new"), in their numbers' order.
QStringList openPopups(QObject* window);
// Closes every numbered popup that was made.
void closePopups(QObject* window);
// Makes every page of the device shown, every popup and every full-window panel of the main window.
void makeEverything(QObject* window);
// Whether a popup's grey lies over the whole window now (every modal popup of the window lays one behind itself).
bool dimmed(QQuickWindow* window);
// The entries of a list (named prefix + index, for each of its count) that do not lie wholly within what the list
// shows as it rests at its beginning; each named by its text.
QStringList entriesOutOfView(QQuickItem* list, const QString& prefix);
// The QML faults among the log's warnings (the device layer's own warnings are not the window's).
QStringList qmlFaults(const LogCapture& log);
// Waits until the window has laid out what changed: items are placed (a column moves its entries when one
// appears) before the next frame is drawn, so until then an item's position is where it was, not where it is seen.
void waitForLayout(QQuickWindow* window);
// Waits (up to the shared test bound) until the busy indicator is gone and the window is laid out, then clicks the
// item's centre as the user does.
void clickItem(QQuickWindow* window, QQuickItem* item);
// Moves the pointer from the window's corner onto the centre of item and answers true: for a condition that waits
// on what the pointer resting there shows (WAIT_VERIFY(pointerRestsOn(window, item) && tip->isVisible())). Every
// try moves it there again; the virtual X server's own pointer events may have moved the window's idea of it.
bool pointerRestsOn(QQuickWindow* window, QQuickItem* item);
// Gives the window the keyboard, asking again every 2 s: without a window manager the X server gives it when asked,
// but a busy machine can take longer than one wait, and another test's window on the shared display may take it
// meanwhile. False when it never had it within the bound.
bool activateWindow(QWindow* window);
// Gives item the keyboard as the user does: the window is given the keyboard, then arm runs (a click on the item,
// say), again and again until the item has the active focus. The window loses the keyboard whenever another test's
// window on the shared display takes it, at any turn of the event loop, and its items' keys then go nowhere: a key
// sent at once after this answered true reaches the item. False when it never had it within the bound.
bool focusForKeys(QQuickWindow* window, QQuickItem* item, const std::function<void()>& arm);
// Ends the program started by startMainWindow; the QML faults logged while it ran.
QStringList stopProgram(const LogCapture& log);
// Starts the program (KAppManager init and start) and returns its main window, exposed, once the devices were
// looked for (after the window's first frame); null on failure.
QQuickWindow* startMainWindow();
// An object the engine hands the documents by name ("g_image").
QObject* contextObject(const QString& name);
// Chooses a plugged device in the device picker as the user does (opening the picker when it is closed) and
// waits until the window shows it (g_image's device name, upper case, is name) and the busy indicator is gone.
void chooseDevice(QQuickWindow* window, quint16 pid, const QString& name);
// The product id of the device open now; 0 while none is.
int openDevicePid();
// Switches to a plugged device as the user does: "Switch devices" opens the picker (unless it is open already) and
// the device's entry is clicked; waits until that device is open and the busy indicator is gone.
void switchDevice(QQuickWindow* window, quint16 pid);

} // namespace WindowTestSupport
