// A dictation as a KDE Plasma user on Wayland makes one: the real program beside a headless KWin,
// xdg-desktop-portal and its KDE backend on a private bus, its microphone a private PulseAudio
// source playing an espeak-ng sentence. The chord is pressed on a keyboard of the test's own
// RemoteDesktop session (headless KWin has no keyboard of its own; KWin's shortcut handling sees
// these keys as it sees a real keyboard's), so it reaches Meravox through the GlobalShortcuts
// portal; the words must land in a native Wayland line edit through Meravox's RemoteDesktop
// session.
#include "EnglishTestSupport.h"
#include "ExternalTool.h"
#include "PulseServer.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/platform/wayland/portal/PortalRequest.h"
#include "kit/store/SharedStore.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>

#include <functional>
#include <iostream>

namespace {

const QString kwinBinary = QStringLiteral("/usr/bin/kwin_wayland");
const QString portalBinary = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString kdeBackendBinary = QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde");
const QString waylandDisplay = QStringLiteral("wayland-mvx");
// Only the portal, its KDE backend and the permission store may be started on the private bus:
// no keyring, and no document portal with its FUSE mount.
const QStringList busServices {QStringLiteral("org.freedesktop.portal.Desktop"),
    QStringLiteral("org.freedesktop.impl.portal.desktop.kde"),
    QStringLiteral("org.freedesktop.impl.portal.PermissionStore")};

QString missing()
{
    for (const QString& file : {kwinBinary, portalBinary, kdeBackendBinary})
        if (!QFileInfo::exists(file))
            return QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(file);
    return missingTools({QStringLiteral("dbus-daemon"), QStringLiteral("pulseaudio"), QStringLiteral("pactl"),
        QStringLiteral("wl-copy"), QStringLiteral("wl-paste"), QStringLiteral("espeak-ng")});
}

bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // A zombie has ended; only its parent has not looked yet.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

void endProcess(qint64 pid)
{
    if (pid <= 0 || !processAlive(pid))
        return;
    ::kill(pid_t(pid), SIGTERM);
    for (int i = 0; i < 50 && processAlive(pid); ++i)
        QThread::msleep(50);
    if (processAlive(pid))
        ::kill(pid_t(pid), SIGKILL);
}

void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The X display of KWin's Xwayland (it takes the first free number).
QString xwaylandDisplayOf(qint64 kwinPid)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields[1].toLongLong() != kwinPid || !line.contains("(Xwayland)"))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& argument : cmdline.readAll().split('\0'))
            if (argument.startsWith(':'))
                return QString::fromUtf8(argument);
    }
    return {};
}

class KdeDictation : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_TOOLS(missing());
        ASSERT_TRUE(folder.isValid());
        runtime = folder.path() + QStringLiteral("/runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        startBus();
        startKWin();
        const QString failure = pulse.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    void TearDown() override
    {
        // The portal and its KDE backend print to the bus's stderr: why a call they answered failed.
        if (HasFailure())
            std::cerr << "bus services said:\n" << busDaemon.readAllStandardError().constData() << std::endl;
        for (QProcess* process : {&program, &lineEdit, &clipboardOwner})
            endProcess(*process);
        // Started by the bus, not by us, and the KDE backend outlives the bus: by process id.
        if (connected) {
            const QDBusConnection connection = bus();
            for (const QString& name : busServices) {
                const auto pid = connection.interface()->servicePid(name);
                if (pid.isValid())
                    servicePids << pid.value();
            }
        }
        for (const qint64 pid : std::as_const(servicePids))
            endProcess(pid);
        endProcess(kwin);
        QDBusConnection::disconnectFromBus(QStringLiteral("kde-e2e"));
        endProcess(busDaemon);
    }

    QProcessEnvironment sessionEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!address.isEmpty())
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        return environment;
    }

    void startBus()
    {
        const QString services = folder.path() + QStringLiteral("/services");
        ASSERT_TRUE(QDir().mkpath(services));
        for (const QString& name : busServices) {
            const QString file = name + QStringLiteral(".service");
            ASSERT_TRUE(
                QFile::copy(QStringLiteral("/usr/share/dbus-1/services/") + file, services + QLatin1Char('/') + file))
                << file.toStdString();
        }
        const QString config = folder.path() + QStringLiteral("/bus.conf");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                  "<servicedir>%2</servicedir><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(runtime, services)
                       .toUtf8());
        file.close();
        // Services the bus starts inherit this: the KDE backend is a Qt 5 program on our Wayland.
        QProcessEnvironment environment = sessionEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        busDaemon.setProcessEnvironment(environment);
        busDaemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(busDaemon.waitForReadyRead(10000)) << "dbus-daemon did not start";
        address = QString::fromUtf8(busDaemon.readLine()).trimmed();
        connected = bus().isConnected();
        ASSERT_TRUE(connected) << address.toStdString();
    }

    void startKWin()
    {
        // The installed binary carries a file capability that this container refuses to execute;
        // a copy keeping its name runs.
        const QString copy = folder.path() + QStringLiteral("/bin/kwin_wayland");
        ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/bin")));
        ASSERT_TRUE(QFile::copy(kwinBinary, copy));
        kwin.setProcessEnvironment(sessionEnvironment());
        kwin.setProcessChannelMode(QProcess::MergedChannels);
        kwin.start(copy,
            {QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"), QStringLiteral("--height"),
                QStringLiteral("800"), QStringLiteral("--xwayland"), QStringLiteral("--socket"), waylandDisplay,
                QStringLiteral("--no-lockscreen")});
        ASSERT_TRUE(
            QTest::qWaitFor(
                [&] {
                    return kwin.state() == QProcess::NotRunning
                        || (QFileInfo::exists(runtime + QLatin1Char('/') + waylandDisplay)
                            && bus().interface()->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel")).value()
                            && !(x11Display = xwaylandDisplayOf(kwin.processId())).isEmpty());
                },
                30000)
            && kwin.state() == QProcess::Running)
            << kwin.readAll().constData();
    }

    QDBusConnection bus() const { return QDBusConnection::connectToBus(address, QStringLiteral("kde-e2e")); }

    // The user's keyboard: a RemoteDesktop session of the test's own.
    void startKeyboard()
    {
        QVariantMap options;
        options.insert(QStringLiteral("session_handle_token"), QStringLiteral("keyboard"));
        const PortalResponse created = runTask(Portal::request(bus(),
            QStringLiteral("org.freedesktop.portal.RemoteDesktop"), QStringLiteral("CreateSession"), {}, options));
        ASSERT_EQ(created.outcome, PortalResponse::Outcome::success) << created.detail.toStdString();
        keyboardSession = Portal::textOf(created.results.value(QStringLiteral("session_handle")));
        QVariantMap devices;
        devices.insert(QStringLiteral("types"), 1u);
        ASSERT_EQ(runTask(Portal::request(bus(), QStringLiteral("org.freedesktop.portal.RemoteDesktop"),
                              QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(keyboardSession))},
                              devices))
                      .outcome,
            PortalResponse::Outcome::success);
        ASSERT_EQ(runTask(Portal::request(bus(), QStringLiteral("org.freedesktop.portal.RemoteDesktop"),
                              QStringLiteral("Start"),
                              {QVariant::fromValue(QDBusObjectPath(keyboardSession)), QString()}, {}))
                      .outcome,
            PortalResponse::Outcome::success);
    }

    // Presses the keys in order and lets go of them in reverse.
    void press(const QList<int>& keysyms)
    {
        const auto send = [&](int keysym, uint state) {
            QDBusMessage call = QDBusMessage::createMethodCall(Portal::service, Portal::objectPath,
                QStringLiteral("org.freedesktop.portal.RemoteDesktop"), QStringLiteral("NotifyKeyboardKeysym"));
            call << QVariant::fromValue(QDBusObjectPath(keyboardSession)) << QVariantMap() << keysym << state;
            const QDBusMessage reply = bus().call(call);
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        };
        for (const int keysym : keysyms)
            send(keysym, 1);
        for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
            send(*it, 0);
    }

    // Everything the program printed so far.
    const char* output()
    {
        log += program.readAll();
        return log.constData();
    }

    bool logged(const char* text, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
                   [&] {
                       log += program.readAll();
                       return log.contains(text) || program.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
            && log.contains(text);
    }

    QByteArray waylandClipboard()
    {
        ToolOptions options;
        options.environment = sessionEnvironment();
        options.timeoutMs = 5000;
        const ToolRun run = runTool(QStringLiteral("wl-paste"), {QStringLiteral("-n")}, options);
        return run.exitCode == 0 ? run.out : QByteArray();
    }

    QTemporaryDir folder;
    QString runtime;
    QString address;
    QString x11Display;
    QString keyboardSession;
    bool connected = false;
    QProcess busDaemon;
    QProcess kwin;
    QList<qint64> servicePids;
    PulseServer pulse;
    QProcess program;
    QProcess lineEdit;
    QProcess clipboardOwner;
    QByteArray log;
};

} // namespace

TEST_F(KdeDictation, TheChordThroughThePortalDictatesIntoANativeWaylandLineEdit)
{
    const QString microphone = pulse.addSpeakersAndMicrophone();
    ASSERT_TRUE(microphone.isEmpty()) << microphone.toStdString();
    const QString sentence = QStringLiteral("Please call me tomorrow morning at the office");
    const QString speech = TestHome::path() + QStringLiteral("/speech.wav");
    ASSERT_TRUE(espeakSpeech(speech, sentence));

    // English on this computer only, no auto-copy, a closed port for the backend; a returning user
    // (setup done), so the typing session starts at launch.
    auto& store = SharedStore::store();
    store.setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
    store.setBool(SharedStore::Key::autoCopy.key(), false);
    store.setString(SharedStore::Key::uiLanguage.key(), QStringLiteral("en"));
    store.setString(SharedStore::Key::backendURL.key(), QStringLiteral("http://127.0.0.1:9"));
    store.setBool(SharedStore::Key::onboardingComplete.key(), true);

    // Meravox's windows through XWayland, as on a Plasma desktop; its services through Wayland.
    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x11Display);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(TestHome::binaryPath(QStringLiteral("bin/meravox")));
    // D-Bus starts the portal and its KDE backend on the first call, which takes a while on a busy
    // machine.
    ASSERT_TRUE(logged("held by the GlobalShortcuts portal", 90000)) << output();
    ASSERT_TRUE(logged("RemoteDesktop portal session started", 90000)) << output();

    ASSERT_NO_FATAL_FAILURE(startKeyboard());
    // The line edit comes last, so it has the focus; a key typed on the keyboard proves it.
    const QString typed = TestHome::path() + QStringLiteral("/typed.txt");
    QProcessEnvironment native = sessionEnvironment();
    native.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    lineEdit.setProcessEnvironment(native);
    lineEdit.start(TestHome::binaryPath(QStringLiteral("tests/mvx-test-lineedit")), {typed});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            press({XK_x});
            QTest::qWait(300);
            return fileText(typed).contains(QLatin1Char('x'));
        },
        20000))
        << "the line edit never got the keyboard focus";
    for (int i = 0; i < 20 && !fileText(typed).isEmpty(); ++i) {
        press({XK_BackSpace});
        QTest::qWait(100);
    }
    ASSERT_TRUE(fileText(typed).isEmpty());

    // What the user had copied, served on the Wayland clipboard (data-control: no focus needed).
    clipboardOwner.setProcessEnvironment(sessionEnvironment());
    clipboardOwner.start(
        QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("clipboard before")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return waylandClipboard() == "clipboard before"; }, 10000));

    press({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse.hasRecordingStream(); }, 20000)) << output();
    QTest::qWait(300);
    ASSERT_TRUE(pulse.play(QStringLiteral("speakers"), speech));
    QTest::qWait(400);
    press({XK_Control_L, XK_Alt_L, XK_space});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QByteArray(output()).count("toggle requested") == 2; }, 20000))
        << output();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileText(typed).isEmpty(); }, 120000)) << output();
    QTest::qWait(500);
    log += program.readAll();
    // The keystroke arrived, but the Wayland clipboard never held the transcript.
    EXPECT_NE(fileText(typed).toStdString(), "clipboard before")
        << "the paste keystroke arrived, but the transcript never reached the Wayland clipboard";
    const QStringList heard = EnglishTestSupport::words(fileText(typed));
    RecordProperty("typed", fileText(typed).toStdString());
    int shared = 0;
    for (const QString& word : EnglishTestSupport::words(sentence))
        shared += heard.contains(word) ? 1 : 0;
    EXPECT_GE(shared, 5) << fileText(typed).toStdString() << "\n" << output();
    EXPECT_TRUE(heard.contains(QStringLiteral("tomorrow"))) << fileText(typed).toStdString();

    EXPECT_TRUE(QTest::qWaitFor([&] { return waylandClipboard() == "clipboard before"; }, 10000))
        << waylandClipboard().constData();
    EXPECT_EQ(program.state(), QProcess::Running) << output();
}
