#include "app/platform/wayland/portal/PortalRemoteDesktopPaster.h"

#include "app/platform/Clipboard.h"
#include "app/platform/PasteChord.h"
#include "app/platform/wayland/portal/PortalRequest.h"
#include "kit/log/Log.h"
#include "kit/store/SharedStore.h"

#include <QCoroDBusPendingCall>
#include <QCoroTimer>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPointer>

#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <vector>

namespace {

const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
constexpr uint keyboardDevice = 1;
// Kept until the user revokes it, not just for this run.
constexpr uint persistUntilRevoked = 2;
constexpr uint keyPressed = 1;
constexpr uint keyReleased = 0;
// A portal backend that D-Bus starts for our first call can answer 2 before it has met the
// compositor: xdg-desktop-portal-kde does until it has bound KWin's screencast global, and at
// login Meravox is often what starts it. Asked again after each of these delays, then given up.
const std::array<std::chrono::milliseconds, 4> notReadyRetryDelays {
    std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8)};

// Built outside the coroutines: GCC 12 miscompiles braced lists of Qt types in coroutine bodies.
QVariantMap sessionOptions(const QString& sessionToken)
{
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), sessionToken);
    return options;
}

QVariantMap deviceOptions()
{
    QVariantMap options;
    options.insert(QStringLiteral("types"), keyboardDevice);
    options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
    if (const auto token = SharedStore::value(SharedStore::Key::remoteDesktopRestoreToken); token && !token->isEmpty())
        options.insert(QStringLiteral("restore_token"), *token);
    return options;
}

QVariantList sessionArguments(const QString& session, bool withParentWindow)
{
    QVariantList arguments;
    arguments << QVariant::fromValue(QDBusObjectPath(session));
    // No parent window: ours is an X11 window or none.
    if (withParentWindow)
        arguments << QString();
    return arguments;
}

// Where a failed CreateSession or SelectDevices leaves us: the user said no, or the portal cannot
// type; nothing yet when it ended the step (response 2) and another try remains.
std::optional<PortalRemoteDesktopPaster::State> afterFailedStep(PortalResponse::Outcome outcome, bool lastAttempt)
{
    using State = PortalRemoteDesktopPaster::State;
    if (outcome == PortalResponse::Outcome::ended && !lastAttempt)
        return std::nullopt;
    return outcome == PortalResponse::Outcome::cancelled ? State::refused : State::absent;
}

std::vector<int> chordKeysyms(PasteChord chord)
{
    switch (chord) {
    case PasteChord::ctrlShiftV:
        return {XK_Control_L, XK_Shift_L, XK_v};
    case PasteChord::shiftInsert:
        return {XK_Shift_L, XK_Insert};
    case PasteChord::ctrlV:
        break;
    }
    return {XK_Control_L, XK_v};
}

} // namespace

PortalRemoteDesktopPaster::PortalRemoteDesktopPaster(QDBusConnection bus, Clipboard& clipboard, QObject* parent)
    : Paster(parent)
    , m_bus(std::move(bus))
    , m_clipboard(clipboard)
{
}

PortalRemoteDesktopPaster::~PortalRemoteDesktopPaster()
{
    Portal::closeSession(m_bus, m_session);
}

void PortalRemoteDesktopPaster::start()
{
    if (m_state == State::starting || m_state == State::started)
        return;
    run();
}

void PortalRemoteDesktopPaster::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QCoro::Task<void> PortalRemoteDesktopPaster::run()
{
    QPointer<PortalRemoteDesktopPaster> self(this);
    setState(State::starting);
    for (std::size_t attempt = 0;; ++attempt) {
        const bool lastAttempt = attempt == notReadyRetryDelays.size();
        const std::optional<State> reached = co_await openSession(lastAttempt);
        if (!self || m_state != State::starting)
            co_return;
        if (reached) {
            setState(*reached);
            co_return;
        }
        const std::chrono::milliseconds delay = notReadyRetryDelays.at(attempt);
        qCInfo(lcMeravox).noquote()
            << QStringLiteral("RemoteDesktop portal not ready yet; asking again in %1 s").arg(delay.count() / 1000.0);
        co_await QCoro::sleepFor(delay);
        if (!self || m_state != State::starting)
            co_return;
    }
}

QCoro::Task<std::optional<PortalRemoteDesktopPaster::State>> PortalRemoteDesktopPaster::openSession(bool lastAttempt)
{
    QPointer<PortalRemoteDesktopPaster> self(this);
    const QString sessionToken = Portal::newToken();
    const PortalResponse created = co_await Portal::request(
        m_bus, remoteDesktopInterface, QStringLiteral("CreateSession"), QVariantList(), sessionOptions(sessionToken));
    if (!self || m_state != State::starting)
        co_return std::nullopt;
    if (created.outcome != PortalResponse::Outcome::success) {
        qCInfo(lcMeravox).noquote() << QStringLiteral("RemoteDesktop portal: %1").arg(created.detail);
        co_return afterFailedStep(created.outcome, lastAttempt);
    }
    m_session = Portal::textOf(created.results.value(QStringLiteral("session_handle")));
    if (m_session.isEmpty())
        m_session = Portal::handlePath(m_bus, QStringLiteral("session"), sessionToken);
    m_bus.connect(
        Portal::service, m_session, Portal::sessionInterface, QStringLiteral("Closed"), this, SLOT(onSessionClosed()));

    const PortalResponse selected = co_await Portal::request(m_bus, remoteDesktopInterface,
        QStringLiteral("SelectDevices"), sessionArguments(m_session, false), deviceOptions());
    if (!self || m_state != State::starting)
        co_return std::nullopt;
    if (selected.outcome != PortalResponse::Outcome::success) {
        qCInfo(lcMeravox).noquote() << QStringLiteral("RemoteDesktop portal, devices: %1").arg(selected.detail);
        endSession();
        co_return afterFailedStep(selected.outcome, lastAttempt);
    }

    // GNOME asks the user here and waits as long as they take.
    const PortalResponse started = co_await Portal::request(
        m_bus, remoteDesktopInterface, QStringLiteral("Start"), sessionArguments(m_session, true), QVariantMap(), -1);
    if (!self || m_state != State::starting)
        co_return std::nullopt;
    const uint devices = started.results.value(QStringLiteral("devices")).toUInt();
    if (started.outcome != PortalResponse::Outcome::success || !(devices & keyboardDevice)) {
        qCInfo(lcMeravox).noquote() << QStringLiteral("RemoteDesktop portal refused typing: %1")
                                           .arg(started.detail.isEmpty() ? QStringLiteral("no keyboard granted")
                                                                         : started.detail);
        endSession();
        if (started.outcome == PortalResponse::Outcome::ended && !lastAttempt)
            co_return std::nullopt;
        // A token the portal would not honour only brings the question back each time.
        SharedStore::remove(SharedStore::Key::remoteDesktopRestoreToken);
        co_return started.outcome == PortalResponse::Outcome::ended ? State::absent : State::refused;
    }
    // Each token is good for one session: the portal hands out the next one here.
    const QString restoreToken = started.results.value(QStringLiteral("restore_token")).toString();
    if (!restoreToken.isEmpty())
        SharedStore::setValue(SharedStore::Key::remoteDesktopRestoreToken, restoreToken);
    qCInfo(lcMeravox) << "RemoteDesktop portal session started: typing into apps through the portal";
    co_return State::started;
}

void PortalRemoteDesktopPaster::endSession()
{
    if (m_session.isEmpty())
        return;
    // Its Closed signal must not end the next attempt.
    m_bus.disconnect(
        Portal::service, m_session, Portal::sessionInterface, QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
    Portal::closeSession(m_bus, std::exchange(m_session, {}));
}

void PortalRemoteDesktopPaster::onSessionClosed()
{
    qCInfo(lcMeravox) << "RemoteDesktop portal session closed: transcripts are copied only";
    m_session.clear();
    setState(State::closed);
}

QCoro::Task<bool> PortalRemoteDesktopPaster::sendKeysym(int keysym, bool pressed)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        Portal::service, Portal::objectPath, remoteDesktopInterface, QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap() << keysym
         << (pressed ? keyPressed : keyReleased);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcMeravox).noquote() << QStringLiteral("paste keystroke failed: %1").arg(QDBusError(reply).message());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PortalRemoteDesktopPaster::sendPasteChord(std::optional<RunningApplication> target)
{
    if (m_state != State::started)
        co_return false;
    QPointer<PortalRemoteDesktopPaster> self(this);
    const QString appId = target && target->bundleIdentifier ? *target->bundleIdentifier : QString();
    // Wayland app ids are often reverse domain names ("org.kde.konsole"); the table knows the last part.
    const PasteChord chord = pasteChordForAppId(appId);
    const std::vector<int> keys = chordKeysyms(chord);
    if (chord == PasteChord::shiftInsert)
        m_clipboard.setSelectionText(m_clipboard.text());
    // Modifiers first, released in reverse; every release is sent even after a failure, so no key
    // stays down.
    bool sent = true;
    for (const int key : keys) {
        sent = co_await sendKeysym(key, true) && sent;
        if (!self)
            co_return false;
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        sent = co_await sendKeysym(*it, false) && sent;
        if (!self)
            co_return false;
    }
    co_return sent;
}
