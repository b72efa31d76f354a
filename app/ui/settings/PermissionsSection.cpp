/*
 * Fills the permissions card: the name of the input that recordings use, whether the platform's
 * paster may type into other apps, and a button that emits setupRequested. refresh reads
 * MicrophoneChoice::input() and the paster each time it runs. retranslate sets every caption and
 * then calls refresh, so the constructor's single retranslate call also fills in the first state.
 * The explanation under auto-paste is visible only while typing is not allowed.
 */
#include "app/ui/settings/PermissionsSection.h"

#include "app/audio/MicrophoneChoice.h"
#include "app/core/AppState.h"
#include "app/platform/Paster.h"
#include "app/platform/Platform.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PermissionsSection::PermissionsSection(AppState& appState, QWidget* parent)
    : SettingsSection(parent)
    , m_appState(appState)
{
    m_microphoneTitle = new QLabel(this);
    m_microphoneName = new QLabel(this);
    // A device description with markup characters shows literally.
    m_microphoneName->setTextFormat(Qt::PlainText);
    auto* microphoneRow = new QHBoxLayout;
    microphoneRow->addWidget(m_microphoneTitle);
    microphoneRow->addStretch();
    microphoneRow->addWidget(m_microphoneName);
    m_microphoneHint = descriptionLabel(this);

    m_autoPasteMark = new QLabel(this);
    // Matches the 16×16 pixmaps that refresh draws, so the row keeps its height whichever symbol
    // shows.
    m_autoPasteMark->setFixedSize(16, 16);
    m_autoPasteTitle = new QLabel(this);
    auto* autoPasteRow = new QHBoxLayout;
    autoPasteRow->addWidget(m_autoPasteTitle);
    autoPasteRow->addStretch();
    autoPasteRow->addWidget(m_autoPasteMark);
    m_autoPasteText = descriptionLabel(this);

    m_setup = new QPushButton(this);
    // Forwards the click as the section's own signal.
    connect(m_setup, &QPushButton::clicked, this, &PermissionsSection::setupRequested);

    body()->addLayout(microphoneRow);
    body()->addWidget(m_microphoneHint);
    body()->addLayout(autoPasteRow);
    body()->addWidget(m_autoPasteText);
    body()->addWidget(m_setup, 0, Qt::AlignLeft);
    retranslate();
}

QString PermissionsSection::microphoneText() const
{
    return m_microphoneName->text();
}

QString PermissionsSection::autoPasteText() const
{
    // Empty while auto-paste is allowed, because the explanation is then hidden.
    return m_autoPasteText->isHidden() ? QString() : m_autoPasteText->text();
}

void PermissionsSection::refresh()
{
    const QAudioDevice device = MicrophoneChoice::input();
    // A null device means no input is available, and the fallback text replaces its description.
    m_microphoneName->setText(device.isNull() ? tr("No microphone found") : device.description());
    // A platform without a paster counts as not allowed.
    m_autoPasteAllowed = m_appState.platform().paster && m_appState.platform().paster->isAllowed();
    // The warning colour depends on the theme.
    const bool dark = Appearance::isDark(*this);
    // Drawn at the widget's device pixel ratio so the 16×16 symbol stays sharp on scaled screens.
    m_autoPasteMark->setPixmap(m_autoPasteAllowed
            ? Symbol::pixmap(QStringLiteral("checkmark.circle.fill"), QSize(16, 16), PopoverStyle::accent(palette()),
                devicePixelRatioF())
            : Symbol::pixmap(QStringLiteral("exclamationmark.triangle.fill"), QSize(16, 16),
                Appearance::warningOrange(dark), devicePixelRatioF()));
    m_autoPasteText->setVisible(!m_autoPasteAllowed);
}

void PermissionsSection::retranslate()
{
    setTitle(tr("Permissions"));
    m_microphoneTitle->setText(tr("Microphone"));
    m_microphoneHint->setText(tr("Choose the microphone in your system's Sound settings."));
    m_autoPasteTitle->setText(tr("Auto-paste into other apps"));
    m_autoPasteText->setText(tr("Meravox can't type into other apps in this session, so transcripts are copied "
                                "instead: paste them with Ctrl+V. Typing needs an X11 session with the XTEST "
                                "extension."));
    m_setup->setText(tr("Show setup again"));
    // Refresh last, because its fallback microphone text is translated too.
    refresh();
}
