/*
 * Builds the opening page of the setup flow: a centred 150-pixel icon above a heading, a tagline
 * and a description line, held between two stretches so the block sits in the vertical middle. The
 * constructor calls retranslate once, after the labels exist, to set their texts.
 */
#include "app/ui/onboarding/WelcomePage.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

WelcomePage::WelcomePage(QWidget* parent)
    : OnboardingPageView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/popover/com.tamsel.meravox.svg")).pixmap(QSize(150, 150)));
    icon->setFixedSize(150, 150);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = heading(30);
    m_tagline = line(16, false);
    m_tagline->setAlignment(Qt::AlignHCenter);
    m_line = line(13);
    m_line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_tagline);
    layout->addWidget(m_line);
    layout->addStretch();
    retranslate();
}

QString WelcomePage::buttonText() const
{
    return tr("Get started");
}

void WelcomePage::retranslate()
{
    // The heading is the application's name and is not passed through tr, so it reads the same in
    // every language.
    m_title->setText(QStringLiteral("Meravox"));
    m_tagline->setText(tr("Meravox — write with your voice"));
    m_line->setText(tr("Speak in any app and the text lands where your cursor is. Amharic first."));
}
