/*
 * Offers the desktop's alternative when the global shortcut cannot be grabbed directly. That is
 * either a GNOME keybinding switch with its detail and failure text, or an explanation with a
 * copyable command or configuration line. refresh() decides which parts show from the way in force
 * and isAvailable(). retranslate() rewrites all texts from the stored chord and ends by calling
 * refresh(). Failures from the GNOME way are kept as an error so they can be translated again.
 */
#include "app/ui/shortcut/ShortcutWayOffer.h"

#include "app/platform/GlobalShortcut.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"
// The desktop's own ways of holding the shortcut come with the Wayland backend; without it the
// shortcut is held directly or not at all.
#if MERAVOX_WITH_WAYLAND
#include "app/platform/wayland/gnome/GnomeKeybindingShortcut.h"
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"
#endif

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The command where the shortcut knows none of its own (X11's fallback, the null desktop).
const QString plainToggleCommand = QStringLiteral("meravox --toggle");

QLabel* wrapped(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

ShortcutWayOffer::ShortcutWayOffer(GlobalShortcut& shortcut, QWidget* parent)
    : QWidget(parent)
    , m_shortcut(shortcut)
{
    m_gnomeSwitch = new QCheckBox(this);
    m_gnomeDetail = wrapped(this);
    QPalette secondary = m_gnomeDetail->palette();
    secondary.setColor(QPalette::WindowText, PopoverStyle::secondary(palette()));
    m_gnomeDetail->setPalette(secondary);
    m_failure = wrapped(this);
    // The failure text is selectable so it can be copied.
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, Appearance::recordingRed());
    m_failure->setPalette(red);

    m_lineHelp = new QWidget(this);
    m_lineText = wrapped(m_lineHelp);
    m_line = new QLabel(m_lineHelp);
    m_line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_line->setWordWrap(true);
    m_copy = new QPushButton(m_lineHelp);
    // The clipboard gets copyText() at click time, not the label's text.
    connect(m_copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(copyText()); });
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(m_line, 1);
    commandRow->addWidget(m_copy, 0, Qt::AlignTop);
    auto* help = new QVBoxLayout(m_lineHelp);
    help->setContentsMargins(0, 0, 0, 0);
    help->addWidget(m_lineText);
    help->addLayout(commandRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gnomeSwitch);
    layout->addWidget(m_gnomeDetail);
    layout->addWidget(m_failure);
    layout->addWidget(m_lineHelp);

    // clicked fires only on user action, so refresh() setting the checkbox never calls setAgreed()
    // back.
    connect(m_gnomeSwitch, &QCheckBox::clicked, this, &ShortcutWayOffer::setAgreed);
    // The line and the description name the chord.
    connect(&m_shortcut, &GlobalShortcut::shortcutChanged, this, &ShortcutWayOffer::retranslate);
    retranslate();
}

QString ShortcutWayOffer::failure() const
{
    return m_error ? m_error->description() : QString();
}

QString ShortcutWayOffer::copyText() const
{
#if MERAVOX_WITH_WAYLAND
    // A compositor-config way supplies its own line and falls back to its command when the line is
    // empty. Every other way uses the plain toggle command.
    if (auto* config = qobject_cast<CompositorConfigShortcut*>(&m_shortcut.wayInForce())) {
        const QString line = config->configLine();
        return line.isEmpty() ? config->command() : line;
    }
#endif
    return plainToggleCommand;
}

void ShortcutWayOffer::refresh()
{
    bool offersGnome = false;
#if MERAVOX_WITH_WAYLAND
    auto* gnome = qobject_cast<GnomeKeybindingShortcut*>(&m_shortcut.wayInForce());
    // The GNOME switch shows only when the GNOME way is in force and says it can be offered.
    offersGnome = gnome && gnome->canOffer();
    // Settings and setup may both be open: either one's switch moves the other. The way in force
    // may change after launch (the portal turns out absent), so this follows it here.
    if (gnome)
        connect(gnome, &GnomeKeybindingShortcut::agreementChanged, this, &ShortcutWayOffer::followAgreement,
            Qt::UniqueConnection);
    if (offersGnome)
        m_gnomeSwitch->setChecked(gnome->isAgreed());
#endif
    m_gnomeSwitch->setVisible(offersGnome);
    m_gnomeDetail->setVisible(offersGnome);
    // A stored failure shows only alongside the GNOME switch.
    m_failure->setVisible(offersGnome && m_error.has_value());
    // The line help is for when no way is offered and the shortcut is unavailable; its text is
    // cleared while it is hidden.
    const bool showsLine = !offersGnome && !m_shortcut.isAvailable();
    m_lineHelp->setVisible(showsLine);
    m_line->setText(showsLine ? copyText() : QString());
    // With the grab available and no GNOME offer, the whole widget is hidden.
    setVisible(offersGnome || !m_shortcut.isAvailable());
}

void ShortcutWayOffer::followAgreement()
{
    // Syncs first, then tells the section so it re-reads availability.
    refresh();
    emit agreementChanged();
}

void ShortcutWayOffer::setAgreed([[maybe_unused]] bool agreed)
{
#if MERAVOX_WITH_WAYLAND
    auto* gnome = qobject_cast<GnomeKeybindingShortcut*>(&m_shortcut.wayInForce());
    if (!gnome)
        return;
    // A success clears any earlier failure. refresh() then sets the checkbox back to the agreement
    // actually held when the switch is offered, undoing a click that failed.
    const auto result = gnome->setAgreed(agreed);
    m_error = result ? std::nullopt : std::optional(result.error());
    m_failure->setText(failure());
    refresh();
#endif
}

void ShortcutWayOffer::retranslate()
{
    const QString chord = GlobalShortcut::storedShortcut().toString(QKeySequence::NativeText);
    m_gnomeSwitch->setText(tr("Use a GNOME keyboard shortcut"));
    m_gnomeDetail->setText(tr("Meravox adds %1 to GNOME's keyboard shortcuts, where it runs \"meravox --toggle\". "
                              "Turn this off to remove it.")
                               .arg(chord));
    bool hasLine = false;
#if MERAVOX_WITH_WAYLAND
    auto* config = qobject_cast<CompositorConfigShortcut*>(&m_shortcut.wayInForce());
    // The configuration wording is used only when there is a non-empty line to add; otherwise the
    // command wording is used.
    hasLine = config && !config->configLine().isEmpty();
#endif
    m_lineText->setText(hasLine ? tr("This desktop sets shortcuts in its own configuration. Add this line to it, "
                                     "then reload it:")
                                : tr("This desktop doesn't let apps set a global shortcut. Add a shortcut in your "
                                     "system's keyboard settings that runs this command:"));
    m_copy->setText(tr("Copy"));
    m_failure->setText(failure());
    // Ends in refresh(), so visibility and the line's text match the new texts.
    refresh();
}

void ShortcutWayOffer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
