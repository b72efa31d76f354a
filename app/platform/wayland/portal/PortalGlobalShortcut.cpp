#include "app/platform/wayland/portal/PortalGlobalShortcut.h"

#include "app/platform/wayland/portal/PortalRequest.h"
#include "kit/log/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QPointer>
#include <QRegularExpression>

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One entry of the portal's a(sa{sv}) shortcut list.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

QString keyName(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    default:
        // Digits, Tab, Insert, Home…: Qt's portable names are the keysym names.
        return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// Built outside the coroutine: GCC 12 miscompiles braced lists of Qt types in coroutine bodies.
PortalShortcuts shortcutList(const QString& trigger)
{
    QVariantMap properties;
    properties.insert(
        QStringLiteral("description"), QCoreApplication::translate("PortalGlobalShortcut", "Start or stop dictation"));
    properties.insert(QStringLiteral("preferred_trigger"), trigger);
    return PortalShortcuts {PortalShortcut {PortalGlobalShortcut::shortcutId, properties}};
}

QVariantMap createOptions(const QString& sessionToken, const PortalShortcuts& shortcuts)
{
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), sessionToken);
    options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts));
    return options;
}

QVariantList bindArguments(const QString& session, const PortalShortcuts& shortcuts)
{
    return QVariantList {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts), QString()};
}

} // namespace

PortalGlobalShortcut::PortalGlobalShortcut(
    QDBusConnection bus, std::unique_ptr<GlobalShortcut> fallback, QObject* parent)
    : GlobalShortcut(parent)
    , m_bus(std::move(bus))
    , m_fallback(std::move(fallback))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
    if (!m_bus.connect(Portal::service, Portal::objectPath, shortcutsInterface, QStringLiteral("Activated"), this,
            SLOT(onActivated(QDBusMessage))))
        qCWarning(lcMeravox) << "cannot follow the GlobalShortcuts portal's Activated signal";
    if (m_fallback)
        connect(m_fallback.get(), &GlobalShortcut::activated, this, [this] {
            if (m_fallingBack)
                emit activated();
        });
}

PortalGlobalShortcut::~PortalGlobalShortcut()
{
    Portal::closeSession(m_bus, m_session);
}

QString PortalGlobalShortcut::trigger(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << keyName(combination.key());
    return parts.join(QLatin1Char('+'));
}

bool PortalGlobalShortcut::isAvailable() const
{
    if (m_fallingBack)
        return m_fallback && m_fallback->isAvailable();
    return true;
}

GlobalShortcut& PortalGlobalShortcut::wayInForce()
{
    return m_fallingBack && m_fallback ? m_fallback->wayInForce() : *this;
}

Result<void, ShortcutError> PortalGlobalShortcut::grab(const QKeySequence& sequence)
{
    if (auto valid = validate(sequence); !valid)
        return valid;
    if (m_fallingBack) {
        if (!m_fallback)
            return ShortcutError {ShortcutError::Kind::unavailable};
        return m_fallback->changeShortcut(sequence);
    }
    m_wanted = sequence;
    // Opened from the event loop: an answer quick enough to finish the call at once would
    // otherwise fall back before the base class has even recorded this chord.
    QMetaObject::invokeMethod(
        this, [this, sequence, generation = ++m_generation] { open(sequence, generation); }, Qt::QueuedConnection);
    return {};
}

void PortalGlobalShortcut::release()
{
    ++m_generation;
    m_bound = false;
    m_wanted = {};
    Portal::closeSession(m_bus, std::exchange(m_session, {}));
    if (m_fallingBack && m_fallback)
        m_fallback->unregister();
}

QCoro::Task<void> PortalGlobalShortcut::open(QKeySequence sequence, quint64 generation)
{
    QPointer<PortalGlobalShortcut> self(this);
    // KDE names its shortcut group after this token and keeps it across runs: one name per chord
    // finds the group again next launch, and a new chord gets a group whose trigger it honours.
    QString sessionToken = QStringLiteral("meravox_") + trigger(sequence);
    sessionToken.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    const PortalShortcuts shortcuts = shortcutList(trigger(sequence));
    // KDE registers the shortcuts named here and ignores BindShortcuts' list.
    const PortalResponse created = co_await Portal::request(m_bus, shortcutsInterface, QStringLiteral("CreateSession"),
        QVariantList(), createOptions(sessionToken, shortcuts));
    if (!self)
        co_return;
    QString session = Portal::textOf(created.results.value(QStringLiteral("session_handle")));
    if (session.isEmpty() && created.outcome == PortalResponse::Outcome::success)
        session = Portal::handlePath(m_bus, QStringLiteral("session"), sessionToken);
    if (generation != m_generation) {
        Portal::closeSession(m_bus, session);
        co_return;
    }
    if (created.outcome != PortalResponse::Outcome::success) {
        fallBack(QStringLiteral("GlobalShortcuts portal: %1").arg(created.detail));
        co_return;
    }
    m_session = session;

    // Where the portal asks the user (GNOME), this is when.
    const PortalResponse bindResult = co_await Portal::request(m_bus, shortcutsInterface,
        QStringLiteral("BindShortcuts"), bindArguments(session, shortcuts), QVariantMap(), -1);
    if (!self || generation != m_generation)
        co_return;
    // KDE answers BindShortcuts with an empty list or "ended": its session already holds the chord.
    if (bindResult.outcome == PortalResponse::Outcome::cancelled
        || bindResult.outcome == PortalResponse::Outcome::failed) {
        Portal::closeSession(m_bus, std::exchange(m_session, {}));
        fallBack(QStringLiteral("GlobalShortcuts portal: binding refused (%1)").arg(bindResult.detail));
        co_return;
    }
    m_bound = true;
    qCInfo(lcMeravox).noquote() << QStringLiteral("global shortcut %1 held by the GlobalShortcuts portal")
                                       .arg(sequence.toString(QKeySequence::PortableText));
    emit bound();
}

void PortalGlobalShortcut::fallBack(const QString& reason)
{
    qCInfo(lcMeravox).noquote() << QStringLiteral("%1; shortcut falls back").arg(reason);
    m_fallingBack = true;
    m_bound = false;
    const QKeySequence wanted = std::exchange(m_wanted, {});
    emit unavailableHere(reason);
    ShortcutError error {ShortcutError::Kind::unavailable};
    if (m_fallback) {
        // The stored chord stays as stored (an empty value means the default).
        const auto result
            = wanted == storedShortcut() ? m_fallback->registerStoredShortcut() : m_fallback->changeShortcut(wanted);
        // Views offer the fallback's own choices from now on (a GNOME switch, a config line).
        if (result) {
            emit shortcutChanged();
            return;
        }
        error = result.error();
    }
    unregister();
    emit shortcutChanged();
    emit registrationFailed(error);
}

void PortalGlobalShortcut::onActivated(const QDBusMessage& message)
{
    // (session_handle o, shortcut_id s, timestamp t, options a{sv})
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString session = Portal::textOf(arguments.at(0));
    if (m_bound && session == m_session && arguments.at(1).toString() == shortcutId)
        emit activated();
}
