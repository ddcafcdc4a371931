// Every device family through a real Linux kernel. Runs inside the test machine (tests/kernel/vm.sh), as root,
// with udev running: the simulated devices are plugged into the kernel through uhid, and the program meets them
// as real devices, through its hidraw backend, udev's events and its device controller. What a family does
// through the kernel is compared with what it does on the simulated bus, step by step, from the emulator's own
// decoding of what it received.

#include "KernelBench.h"
#include "TestWait.h"

#include "common/DeviceIds.h"
#include "common/ProgramFolders.h"
#include "common/keys/KKey.h"
#include "hid/KBaseDevice.h"
#include "hid/KDeviceController.h"
#include "hid/khid/KUSBDevice.h"
#include "platform/hid/DeviceNotification.h"
#include "platform/hid/HidBackend.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/sys/PlatformTime.h"
#include "sim/bus/SimBus.h"
#include "sim/uhid/SimReportDescriptor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>
#include <functional>
#include <memory>

namespace {

// A run of this program as another user (the node the user may not open): what it saw goes to this file.
const char* const kChildResult = "CORVANE_KERNEL_CHILD_RESULT";

// What a family is made of for these tests: its emulator, and the setting of one key, one DPI stage and the light
// through the device layer (a keyboard has no DPI stage: -1).
struct Family {
    QString name;
    quint16 pid;
    std::function<Emulated*()> make;
    int key;       // a key the family has (not the left button)
    bool dpi;
};

QList<Family> families()
{
    return {
        {"keyboard", DeviceIds::kKeyboardWired, [] { return new EmulatedKeyboard(DeviceIds::kKeyboardWired); },
         KKeyKeyboardFirst + 12, false},
        {"RGB keyboard", DeviceIds::kRgbKeyboard, [] { return new EmulatedKeyboard(DeviceIds::kRgbKeyboard); },
         KKeyKeyboardFirst + 12, false},
        {"register mouse", DeviceIds::kAbberly, [] { return new EmulatedRegisterMouse(DeviceIds::kAbberly); }, 2, true},
        {"register mouse through its receiver", DeviceIds::kAbberlyWireless,
         [] { return new EmulatedRegisterMouse(DeviceIds::kAbberlyWireless); }, 2, true},
        {"two-collection mouse", DeviceIds::kEdris, [] { return new EmulatedTwoCollectionMouse(DeviceIds::kEdris); }, 2,
         true},
        {"two-page mouse", DeviceIds::kUlverd, [] { return new EmulatedTwoPageMouse(DeviceIds::kUlverd); }, 2, true},
        {"two-page mouse, locked", DeviceIds::kHarloHollis,
         [] { return new EmulatedTwoPageMouse(DeviceIds::kHarloHollis); }, 2, true},
        {"feature-report mouse", DeviceIds::kDunmor, [] { return new EmulatedFeatureReportMouse(DeviceIds::kDunmor); }, 2,
         true},
    };
}

QString describe(const QVariantMap& map)
{
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines << it.key() + QStringLiteral(": ") + it.value().toString().left(400);
    return lines.join(QLatin1Char('\n'));
}

// The differences of two runs, for a failure message.
QString difference(const QVariantMap& bus, const QVariantMap& kernel)
{
    QStringList lines;
    QStringList keys = bus.keys() + kernel.keys();
    keys.removeDuplicates();
    for (const QString& key : qAsConst(keys)) {
        if (bus.value(key) != kernel.value(key)) {
            lines << QStringLiteral("%1\n  bus:    %2\n  kernel: %3")
                         .arg(key, bus.value(key).toString().left(600), kernel.value(key).toString().left(600));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

// The hidraw nodes of the system whose HID device has this vendor and product id, ascending.
QStringList nodesOf(quint16 vendorId, quint16 productId)
{
    QStringList nodes;
    const QString id = QStringLiteral("HID_ID=0003:%1:%2")
                           .arg(vendorId, 8, 16, QLatin1Char('0'))
                           .arg(productId, 8, 16, QLatin1Char('0'))
                           .toUpper()
                           .replace(QStringLiteral("HID_ID="), QStringLiteral("HID_ID="));
    for (const QString& node : QDir(QStringLiteral("/sys/class/hidraw")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile uevent(QStringLiteral("/sys/class/hidraw/%1/device/uevent").arg(node));
        if (uevent.open(QIODevice::ReadOnly) && QString::fromLatin1(uevent.readAll()).toUpper().contains(id.toUpper()))
            nodes << node;
    }
    std::sort(nodes.begin(), nodes.end(), [](const QString& a, const QString& b) {
        return a.mid(6).toInt() < b.mid(6).toInt();
    });
    return nodes;
}

QString run(const QString& program, const QStringList& arguments, int* status = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(TestWait::kBoundMs);
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// udevadm's own view of a node, once its queue is empty.
QString udevadmTest(const QString& node)
{
    run(QStringLiteral("udevadm"), {QStringLiteral("settle"), QStringLiteral("--timeout=60")});
    return run(QStringLiteral("udevadm"), {QStringLiteral("test"), QStringLiteral("/sys/class/hidraw/") + node});
}

// One family, plug to unplug, on the bus or through the kernel: what the emulator holds after the open (and the
// factory profile the open applies), and after a key, a DPI stage and the light were set through the device layer.
QVariantMap familyRun(KernelBench::Mode mode, const Family& family)
{
    QVariantMap seen;
    KernelBench bench(mode);
    std::unique_ptr<Emulated> device(family.make());
    if (!device->plugFresh(SimBus::instance()))
        return {{"error", "the emulator did not plug"}};
    if (mode == KernelBench::Mode::Kernel) {
        // udev lags behind the kernel: the events of an earlier test's devices, whose node numbers this one took
        // again, are let through first.
        if (!QTest::qWaitFor([&] { return !nodesOf(DeviceIds::kVendorId, family.pid).isEmpty(); }, TestWait::kBoundMs))
            return {{"error", "no node came"}};
        run(QStringLiteral("udevadm"), {QStringLiteral("settle")});
    }
    bench.start();
    if (!bench.waitOnline())
        return {{"error", QStringLiteral("not opened; warnings: %1").arg(bench.log.warnings().join('\n'))}};
    seen.insert("opened", describe(device->decoded()));
    seen.insert("profile", bench.services.configPath);
    KBaseDevice* opened = bench.device();
    const int key = family.key;
    seen.insert("key set", KernelBench::onPool([opened, key] {
        return opened->setKeyFunction(KKey(key), KFuncDisable, QVariant(), QVariant(), QVariant());
    }));
    if (family.dpi)
        seen.insert("dpi set", KernelBench::onPool([opened] { return opened->setDpiIndex(1); }));
    seen.insert("light set", KernelBench::onPool([opened] { return opened->setLightModel(1, 0); }));
    seen.insert("after the settings", describe(device->decoded()));
    seen.insert("dpi read", KernelBench::onPool([opened] { return opened->getDpiIndex(); }));
    seen.insert("light read", KernelBench::onPool([opened] { return opened->getLightModel(0); }));
    device->unplug();
    if (!bench.waitOffline())
        seen.insert("error", "still online after the unplug");
    seen.insert("signals", bench.told.join(QLatin1Char(' ')));
    return seen;
}

// What a run as an unprivileged user sees (a child of this program, started through setpriv).
int childRun()
{
    // The parent's bridge holds the device: this user may not use /dev/uhid anyway.
    KernelBench bench(KernelBench::Mode::System);
    QJsonObject seen;
    bench.start();
    // The device is there but refused: the warning says why. Then, once udev has set the node up again with
    // access for this user ("udevadm trigger" after a rule was installed), the program opens it on the change.
    // udev's own word, beside the program's: what a failure to open on the change comes from.
    KHID::DeviceNotification watch;
    int changes = 0;
    QObject::connect(&watch, &KHID::DeviceNotification::deviceChanged, &watch, [&] { ++changes; });
    watch.start();
    const bool warned = QTest::qWaitFor([&] { return !bench.services.openFailures.isEmpty(); }, TestWait::kBoundMs);
    seen.insert("warned", warned);
    seen.insert("warning", bench.services.openFailures.value(0));
    QFile ready(qEnvironmentVariable(kChildResult) + QStringLiteral(".warned"));
    ready.open(QIODevice::WriteOnly);
    ready.close();
    seen.insert("openedOnChange", bench.waitOnline());
    seen.insert("log", QStringLiteral("changes seen by a watch of its own: %1\n").arg(changes)
                           + bench.log.lines().join(QLatin1Char('\n')).right(6000));
    QFile result(qEnvironmentVariable(kChildResult));
    if (!result.open(QIODevice::WriteOnly))
        return 2;
    result.write(QJsonDocument(seen).toJson());
    return 0;
}

} // namespace

class TestKernelFamilies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QFile::exists(SimUhidBridge::uhidPath()), "no /dev/uhid: run inside the test machine (tests/kernel)");
        QVERIFY2(::getuid() == 0, "the bridge needs root");
    }

    // Every interface of every family is a HID device the kernel takes, and what the program reads of its node
    // (collections, usages, report lengths and ids) is what the emulator declares.
    void descriptorsTheKernelTakes_data()
    {
        QTest::addColumn<int>("index");
        const QList<Family> all = families();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).name)) << i;
    }

    void descriptorsTheKernelTakes()
    {
        QFETCH(int, index);
        const Family family = families().at(index);
        KernelBench bench(KernelBench::Mode::Kernel);
        std::unique_ptr<Emulated> device(family.make());
        QVERIFY(device->plugFresh(SimBus::instance()));
        SimBus* bus = SimBus::instance();
        QList<SimDevice> declared;
        for (int id : bus->deviceIds())
            declared << bus->deviceOf(id);
        WAIT_COMPARE(nodesOf(DeviceIds::kVendorId, family.pid).size(), declared.size());
        KHID::HidrawBackend hidraw;
        const QStringList nodes = nodesOf(DeviceIds::kVendorId, family.pid);
        for (int i = 0; i < nodes.size(); ++i) {
            const QList<KHID::HidInterfaceInfo> read = hidraw.describeNode(nodes.at(i));
            QVERIFY2(!read.isEmpty(), qPrintable(nodes.at(i)));
            // The nodes are numbered in the order udev handled the interfaces, which is no fixed order: each is
            // compared with the interface its phys names.
            int match = declared.size() == 1 ? 0 : -1;
            for (int d = 0; match < 0 && d < declared.size(); ++d) {
                const QString mi = QStringLiteral("&mi_%1").arg(declared.at(d).interfaceNumber, 2, 10, QLatin1Char('0'));
                if (read.first().path.contains(mi))
                    match = d;
            }
            QVERIFY2(match >= 0, qPrintable(read.first().path));
            const SimDevice& own = declared.at(match);
            QCOMPARE(read.size(), own.collections.size());
            for (int c = 0; c < read.size(); ++c) {
                const SimCollection& expected = own.collections.at(c);
                const KHID::HidInterfaceInfo& got = read.at(c);
                QCOMPARE(got.caps.usagePage, expected.usagePage);
                QCOMPARE(got.caps.usage, expected.usage);
                QCOMPARE(got.caps.inputReportByteLength, expected.inputReportByteLength);
                QCOMPARE(got.caps.outputReportByteLength, expected.outputReportByteLength);
                QCOMPARE(got.caps.featureReportByteLength, expected.featureReportByteLength);
                QCOMPARE(got.featureValueCaps.isEmpty() ? 0 : got.featureValueCaps.first().reportId,
                         SimReportDescriptor::featureId(expected));
                QCOMPARE(got.productName, own.productName);
                // The interface number comes from the phys, as for a USB device's.
                if (own.interfaceNumber > 0)
                    QVERIFY2(got.path.contains(QStringLiteral("&mi_%1").arg(own.interfaceNumber, 2, 10, QLatin1Char('0'))),
                             qPrintable(got.path));
            }
        }
        device->unplug();
        WAIT_COMPARE(nodesOf(DeviceIds::kVendorId, family.pid).size(), 0);
    }

    // Plug, found through udev, opened and given its factory profile, a key, a DPI stage and the light set,
    // read back, unplugged: through the kernel as on the bus.
    void familyThroughTheKernel_data() { descriptorsTheKernelTakes_data(); }

    void familyThroughTheKernel()
    {
        QFETCH(int, index);
        const Family family = families().at(index);
        const QVariantMap bus = familyRun(KernelBench::Mode::Bus, family);
        QVERIFY2(!bus.contains("error"), qPrintable(bus.value("error").toString()));
        const QVariantMap kernel = familyRun(KernelBench::Mode::Kernel, family);
        QVERIFY2(!kernel.contains("error"), qPrintable(kernel.value("error").toString()));
        QVERIFY2(bus == kernel, qPrintable(difference(bus, kernel)));
    }

    // A whole profile applied while the keyboard is pulled out: the apply ends at once with the system's reason,
    // the profile file is as it was, and the profile that was current stays current.
    void unplugDuringAnApply()
    {
        KernelBench bench(KernelBench::Mode::Kernel);
        std::unique_ptr<Emulated> device(new EmulatedKeyboard(DeviceIds::kKeyboardWired));
        QVERIFY(device->plugFresh(SimBus::instance()));
        bench.start();
        QVERIFY(bench.waitOnline());
        const QString current = bench.services.configPath;
        const QString folder = bench.files.profileFolder();
        const QString mine = folder + QStringLiteral("/Mine.json");
        QVERIFY(QFile::copy(folder + QLatin1Char('/') + current, mine));
        const QByteArray before = fileHash(mine);
        const int busId = static_cast<EmulatedKeyboard*>(device.get())->emulator()->busDeviceId();
        const int callsBefore = SimBus::instance()->firmwareCalls(busId);
        bench.services.tips.clear();
        // Each transfer answered after a while, with the protocol's own waits, so that the apply is still at work
        // when the device goes however fast the machine is.
        const auto restore = qScopeGuard([scale = Platform::sleepScale()] { Platform::setSleepScale(scale); });
        Platform::setSleepScale(1.0);
        SimBus::instance()->setLatency(busId, 20);
        bench.files.applyProfile(mine);
        // Pulled out once the apply has written a little.
        WAIT_VERIFY(SimBus::instance()->firmwareCalls(busId) >= callsBefore + 8);
        QVERIFY2(bench.files.hasPendingRoutines(), "the apply ended before the device was pulled out");
        QElapsedTimer elapsed;
        elapsed.start();
        device->unplug();
        QVERIFY(QTest::qWaitFor([&] { return !bench.files.hasPendingRoutines(); }, TestWait::kBoundMs));
        const int callsAfter = SimBus::instance()->firmwareCalls(busId);
        qInfo().noquote() << "firmware calls before the unplug:" << callsAfter - callsBefore << "; told:"
                          << bench.services.tips.join(QLatin1Char('|'));
        // No request waited for the kernel's time-out: the gone device ended the work at once.
        QVERIFY2(elapsed.elapsed() < KHID::kKernelRequestTimeoutMs, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(fileHash(mine), before);
        QCOMPARE(bench.services.configPath, current);
        const QString tips = bench.services.tips.join(QLatin1Char('\n'));
        QVERIFY2(tips.contains(KHID::KUSBDevice::failureText(KHID::HidStatus::failure(ENODEV))), qPrintable(tips));
        QVERIFY(bench.waitOffline());
    }

    // The keyboard pulled out and put back (a fresh one, at its factory state): found again, and the profile the
    // program remembers for it is what it gets back once the user keeps the profile rather than the device.
    void replugGetsTheRememberedProfile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("bus") << int(KernelBench::Mode::Bus);
        QTest::newRow("kernel") << int(KernelBench::Mode::Kernel);
    }

    void replugGetsTheRememberedProfile()
    {
        QFETCH(int, mode);
        KernelBench bench{KernelBench::Mode(mode)};
        auto* keyboard = new EmulatedKeyboard(DeviceIds::kKeyboardWired);
        std::unique_ptr<Emulated> device(keyboard);
        QVERIFY(device->plugFresh(SimBus::instance()));
        bench.start();
        QVERIFY(bench.waitOnline());
        // A change the user made: the light, kept in the current profile.
        KBaseDevice* opened = bench.device();
        QVERIFY(KernelBench::onPool([opened] { return opened->setLightModel(2, 0); }).toBool());
        bench.files.saveMouseData(bench.files.currentProfilePath());
        QVERIFY(QTest::qWaitFor([&] { return bench.idle(); }, TestWait::kBoundMs));
        const QVariantMap kept = device->decoded();
        device->unplug();
        QVERIFY(bench.waitOffline());
        // Back at the factory: the program finds it, sees it differs from the profile and, told to keep the
        // profile, gives it back.
        QVERIFY(device->plugFresh(SimBus::instance()));
        QVERIFY(bench.waitOnline());
        WAIT_COMPARE(bench.differing.size(), 1);
        bench.files.readConfigData(bench.differing.first());
        QVERIFY(QTest::qWaitFor([&] { return bench.idle(); }, TestWait::kBoundMs));
        QVERIFY2(device->decoded() == kept, qPrintable(difference(kept, device->decoded())));
    }

    // Two devices at once: the chooser is offered with both, and the chosen one opens.
    void twoDevicesAtOnce()
    {
        QStringList seen[2];
        for (KernelBench::Mode mode : {KernelBench::Mode::Bus, KernelBench::Mode::Kernel}) {
            KernelBench bench(mode);
            std::unique_ptr<Emulated> keyboard(new EmulatedKeyboard(DeviceIds::kKeyboardWired));
            std::unique_ptr<Emulated> mouse(new EmulatedTwoPageMouse(DeviceIds::kUlverd));
            QVERIFY(keyboard->plugFresh(SimBus::instance()));
            QVERIFY(mouse->plugFresh(SimBus::instance()));
            if (mode == KernelBench::Mode::Kernel) {
                WAIT_VERIFY(!nodesOf(DeviceIds::kVendorId, DeviceIds::kKeyboardWired).isEmpty()
                            && !nodesOf(DeviceIds::kVendorId, DeviceIds::kUlverd).isEmpty());
                run(QStringLiteral("udevadm"), {QStringLiteral("settle")});
            }
            bench.start();
            WAIT_VERIFY(bench.told.contains(QStringLiteral("select1")));
            emit bench.controller->sig_selectEquipment(DeviceIds::kUlverd, true);
            QVERIFY(bench.waitOnline());
            QCOMPARE(bench.controller->getPid(), int(DeviceIds::kUlverd));
            seen[int(mode)] = bench.told;
            mouse->unplug();
            keyboard->unplug();
        }
        QCOMPARE(seen[1], seen[0]);
    }

    // A node the user may not open (the test machine has no seat, so the rule's "uaccess" gives nobody access and
    // the node stays 0600): the program, run as an unprivileged user, raises the warning with the system's reason,
    // and opens the device once udev has set the node up again with access for it ("udevadm trigger").
    void nodeTheUserMayNotOpen()
    {
        SimUhidBridge bridge(SimBus::instance());
        QVERIFY(bridge.start());
        std::unique_ptr<Emulated> device(new EmulatedKeyboard(DeviceIds::kKeyboardWired));
        QVERIFY(device->plugFresh(SimBus::instance()));
        WAIT_COMPARE(nodesOf(DeviceIds::kVendorId, DeviceIds::kKeyboardWired).size(), 2);
        run(QStringLiteral("udevadm"), {QStringLiteral("settle")});
        QTemporaryDir home(QStringLiteral("/tmp/corvane-nobody-XXXXXX"));
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFileDevice::Permissions(0x7777));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert(kChildResult, home.filePath("result.json"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForStarted());
        WAIT_VERIFY(QFile::exists(home.filePath("result.json.warned")) || child.state() == QProcess::NotRunning);
        // What installing a rule and "sudo udevadm trigger" do: access for everyone, and a change event.
        QFile rule(QStringLiteral("/run/udev/rules.d/99-corvane-test.rules"));
        QVERIFY(rule.open(QIODevice::WriteOnly));
        rule.write("SUBSYSTEM==\"hidraw\", KERNELS==\"0003:3A7E:*\", MODE=\"0666\"\n");
        rule.close();
        run(QStringLiteral("udevadm"), {QStringLiteral("control"), QStringLiteral("--reload")});
        // udev's tools do nothing where they find themselves in a chroot ("Running in chroot, ignoring request."):
        // the trigger names the nodes it acted on.
        const QString triggered = run(QStringLiteral("udevadm"), {QStringLiteral("trigger"), QStringLiteral("--verbose"),
                                                                 QStringLiteral("--subsystem-match=hidraw")});
        const bool finished = child.waitForFinished(TestWait::kBoundMs * 2);
        rule.remove();
        run(QStringLiteral("udevadm"), {QStringLiteral("control"), QStringLiteral("--reload")});
        QVERIFY2(triggered.contains(QStringLiteral("/hidraw/hidraw")), qPrintable(triggered));
        QVERIFY(finished);
        QFile result(home.filePath("result.json"));
        QVERIFY2(result.open(QIODevice::ReadOnly), "the unprivileged run wrote no result");
        const QJsonObject seen = QJsonDocument::fromJson(result.readAll()).object();
        QVERIFY(seen.value("warned").toBool());
        const QString warning = seen.value("warning").toString();
        QVERIFY2(warning.contains("ZEPHRA could not be opened: " + KHID::systemErrorText(EACCES)), qPrintable(warning));
        QVERIFY2(warning.contains("70-corvane.rules"), qPrintable(warning));
        // The "change" that "udevadm trigger" makes reaches the unprivileged run's watch, with the access udev
        // has just given the node: the program opens the device on it, without a restart.
        QVERIFY2(seen.value("openedOnChange").toBool(), qPrintable(seen.value("log").toString()));
        device->unplug();
    }

    // The project's rule, as udev applies it: the seat's user gets our vendor's nodes (the "uaccess" tag), and
    // nothing of another vendor's.
    void udevRuleGrantsOurVendorOnly()
    {
        SimUhidBridge bridge(SimBus::instance());
        QVERIFY(bridge.start());
        std::unique_ptr<Emulated> ours(new EmulatedTwoCollectionMouse(DeviceIds::kEdris));
        QVERIFY(ours->plugFresh(SimBus::instance()));
        SimDevice foreign;
        foreign.vendorId = 0x1209;
        foreign.productId = 0x0001;
        foreign.productName = QStringLiteral("Another maker's mouse");
        foreign.collections << SimCollection::make(0x0001, 0x02, 8, 0, 0);
        const int foreignId = SimBus::instance()->plug(foreign, {nullptr});
        WAIT_COMPARE(nodesOf(DeviceIds::kVendorId, DeviceIds::kEdris).size(), 1);
        WAIT_COMPARE(nodesOf(0x1209, 0x0001).size(), 1);
        const QString mine = udevadmTest(nodesOf(DeviceIds::kVendorId, DeviceIds::kEdris).first());
        const QString theirs = udevadmTest(nodesOf(0x1209, 0x0001).first());
        QVERIFY2(mine.contains(QRegularExpression(QStringLiteral("^TAGS=.*:uaccess:"), QRegularExpression::MultilineOption)),
                 qPrintable(mine.right(2000)));
        QVERIFY2(!theirs.contains(QRegularExpression(QStringLiteral("^TAGS=.*:uaccess:"), QRegularExpression::MultilineOption)),
                 qPrintable(theirs.right(2000)));
        // The other maker's node keeps the kernel's own access, root's alone.
        QCOMPARE(QFileInfo(QStringLiteral("/dev/") + nodesOf(0x1209, 0x0001).first()).permissions()
                     & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        SimBus::instance()->unplug(foreignId);
        ours->unplug();
    }

    // The order udev announces a composite device in, as the program's watch receives it: one "add" per
    // interface, in interface order, each once udev has set the node up; on unplug one "remove" each.
    void udevEventOrder()
    {
        SimUhidBridge bridge(SimBus::instance());
        QVERIFY(bridge.start());
        KHID::setHidBackend(nullptr);
        KHID::DeviceNotification watch;
        QStringList events;
        // The keyboard's own events: a device an earlier test unplugged may still be on its way out.
        const auto keyboardOnly = [&](const QString& what, const QString& path) {
            if (path.contains(QStringLiteral("pid_5c21"), Qt::CaseInsensitive))
                events << what + path.section('#', 1, 1);
        };
        connect(&watch, &KHID::DeviceNotification::deviceArrived, this,
                [&](const QString& path) { keyboardOnly(QStringLiteral("arrived "), path); });
        connect(&watch, &KHID::DeviceNotification::deviceRemoved, this,
                [&](const QString& path) { keyboardOnly(QStringLiteral("removed "), path); });
        QVERIFY(watch.start());
        std::unique_ptr<Emulated> keyboard(new EmulatedKeyboard(DeviceIds::kKeyboardWired));
        QVERIFY(keyboard->plugFresh(SimBus::instance()));
        // The boot interface and the vendor interface's two collections, each once, in no order udev keeps:
        // the vendor interface is often announced before the boot interface (the open waits for the one it needs).
        WAIT_COMPARE(events.size(), 3);
        qInfo().noquote() << "udev's events for the keyboard:" << events.join(QStringLiteral(", "));
        for (const QString& event : qAsConst(events))
            QVERIFY(event.startsWith(QStringLiteral("arrived ")));
        QCOMPARE(events.filter(QStringLiteral("mi_00")).size(), 1);
        QCOMPARE(events.filter(QStringLiteral("mi_01&col01")).size(), 1);
        QCOMPARE(events.filter(QStringLiteral("mi_01&col02")).size(), 1);
        events.clear();
        keyboard->unplug();
        WAIT_COMPARE(events.size(), 3);
        qInfo().noquote() << "udev's events for the keyboard's removal:" << events.join(QStringLiteral(", "));
        for (const QString& event : qAsConst(events))
            QVERIFY(event.startsWith(QStringLiteral("removed ")));
    }

    // A device that resets comes back under the same node, and its removal may be handled after the new node is
    // there: the program must not keep the old node's dead channel, but open the device again.
    void resetUnderTheSameNode()
    {
        KernelBench bench(KernelBench::Mode::Kernel);
        std::unique_ptr<Emulated> device(new EmulatedTwoCollectionMouse(DeviceIds::kEdris));
        QVERIFY(device->plugFresh(SimBus::instance()));
        bench.start();
        QVERIFY(bench.waitOnline());
        bench.told.clear();
        // Gone and back within one turn of the program's events. The kernel gives a node's number back only once
        // every file of the old device is closed: while the program holds it, the device comes back under
        // another node (the same number is met on the bus, tst_devicewatcher).
        device->unplug();
        QVERIFY(device->plugFresh(SimBus::instance()));
        WAIT_VERIFY(!nodesOf(DeviceIds::kVendorId, DeviceIds::kEdris).isEmpty());
        // It went (the old channel was retired) and is open again (the device object's address may be the old one).
        WAIT_VERIFY(bench.told.contains(QStringLiteral("online0")) && bench.controller->online() && bench.idle());
        KBaseDevice* again = bench.device();
        QCOMPARE(KernelBench::onPool([again] { return again->getReportRate(); }).toInt(),
                 KernelBench::onPool([again] { return again->getReportRate(); }).toInt());
        QVERIFY(KernelBench::onPool([again] { return again->setLightModel(1, 0); }).toBool());
        device->unplug();
    }

    // A keyboard that stops answering: each request waits the kernel's time (5 s) and fails with it, as the
    // simulation now has it too; the log says what it waited for.
    void deviceThatStopsAnswering()
    {
        KernelBench bench(KernelBench::Mode::Kernel);
        auto* keyboard = new EmulatedKeyboard(DeviceIds::kKeyboardWired);
        std::unique_ptr<Emulated> device(keyboard);
        QVERIFY(device->plugFresh(SimBus::instance()));
        bench.start();
        QVERIFY(bench.waitOnline());
        SimBus::instance()->setNeverAnswer(keyboard->emulator()->busDeviceId(), true);
        KBaseDevice* opened = bench.device();
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(KernelBench::onPool([opened] { return opened->getFwVersion(); }).toInt(), -1);
        QVERIFY2(elapsed.elapsed() >= KHID::kKernelRequestTimeoutMs - 500, qPrintable(QString::number(elapsed.elapsed())));
        const QString warnings = bench.log.warnings().join('\n');
        QVERIFY2(warnings.contains(QStringLiteral("no answer within 5 s")), qPrintable(warnings));
        SimBus::instance()->setNeverAnswer(keyboard->emulator()->busDeviceId(), false);
        device->unplug();
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildResult)) {
        QStandardPaths::setTestModeEnabled(true);
        return childRun();
    }
    TestKernelFamilies test;
    return QTest::qExec(&test, argc, argv);
}

#include "kernel_families.moc"
