/*
 * Builds the consent page: a heading, a centred line and two choice cards, both bound to the same
 * stored consent key, one for false and one for true. Texts are filled only by retranslate, which
 * the constructor calls once, after the bindings are made.
 */
#include "app/ui/onboarding/PrivacyPage.h"

#include "app/ui/onboarding/ChoiceCard.h"
#include "app/ui/settings/SettingsBinding.h"

#include <QLabel>
#include <QVBoxLayout>

PrivacyPage::PrivacyPage(QWidget* parent)
    : OnboardingPageView(parent)
{
    auto* layout = new QVBoxLayout(this);
    // Paired with the closing stretch, this keeps the content centred vertically.
    layout->addStretch();
    m_title = heading();
    m_line = line();
    m_line->setAlignment(Qt::AlignHCenter);
    m_keepPrivate = new ChoiceCard(this);
    m_keepPrivate->setObjectName(QStringLiteral("keepPrivate"));
    m_share = new ChoiceCard(this);
    m_share->setObjectName(QStringLiteral("share"));
    layout->addWidget(m_title);
    layout->addWidget(m_line);
    layout->addSpacing(12);
    layout->addWidget(m_keepPrivate);
    layout->addWidget(m_share);
    layout->addStretch();

    // Both cards share one key and differ only in the value each stands for, so a choice on one
    // card is the opposite choice on the other.
    SettingsBinding::bindChoice(*m_keepPrivate, SharedStore::Key::dataSharingConsent, false);
    SettingsBinding::bindChoice(*m_share, SharedStore::Key::dataSharingConsent, true);
    retranslate();
}

void PrivacyPage::retranslate()
{
    m_title->setText(tr("Your recordings"));
    m_line->setText(tr("Your choice, and you can change it any time in Settings."));
    m_keepPrivate->setText(tr("Keep them private"));
    m_keepPrivate->setSubtitle(tr("Your audio is never kept for training."));
    m_share->setText(tr("Help Amharic grow"));
    m_share->setSubtitle(tr("Your clips help improve Amharic speech recognition."));
}
