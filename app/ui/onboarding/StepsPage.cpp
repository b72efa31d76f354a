/*
 * Builds three rows, each a round number badge beside a title and a line, named stepTitleN and
 * stepLineN for N from 1 to 3. retranslate() fills every text and writes the stored shortcut into
 * the first and third titles. It runs once at construction and again whenever the stored shortcut
 * key changes, so the steps always name the current shortcut.
 */
#include "app/ui/onboarding/StepsPage.h"

#include "app/platform/GlobalShortcut.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StepsPage::StepsPage(QWidget* parent)
    : OnboardingPageView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_title = heading();
    layout->addWidget(m_title);
    layout->addSpacing(12);
    // The step index runs from 0 to 2, while badges and object names count from 1 to 3.
    for (std::size_t step = 0; step < m_stepTitles.size(); ++step) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* number = new QLabel(QString::number(step + 1), this);
        number->setFixedSize(28, 28);
        number->setAlignment(Qt::AlignCenter);
        number->setFont(Appearance::font(font(), 14, QFont::Bold));
        const QColor accent = PopoverStyle::accent(palette());
        // A 28-pixel square with a 14-pixel radius draws as a circle. Its colour is the accent
        // read at the time the row is built.
        number->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 14px; }").arg(accent.name()));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        m_stepTitles[step] = line(15, false);
        m_stepTitles[step]->setFont(Appearance::font(font(), 15, QFont::DemiBold));
        m_stepTitles[step]->setObjectName(QStringLiteral("stepTitle%1").arg(step + 1));
        m_stepLines[step] = line(13);
        m_stepLines[step]->setObjectName(QStringLiteral("stepLine%1").arg(step + 1));
        lines->addWidget(m_stepTitles[step]);
        lines->addWidget(m_stepLines[step]);
        row->addLayout(lines, 1);
        layout->addLayout(row);
        layout->addSpacing(8);
    }
    layout->addStretch();
    // The steps name the shortcut: a new one, set anywhere, shows at once.
    SettingsNotifier::instance().watch(SharedStore::Key::shortcut, this, [this] { retranslate(); });
    retranslate();
}

void StepsPage::retranslate()
{
    // PortableText spells the keys the same way in every language. The one string fills both step
    // 1 and step 3.
    const QString shortcut = GlobalShortcut::storedShortcut().toString(QKeySequence::PortableText);
    m_title->setText(tr("How it works"));
    m_stepTitles[0]->setText(tr("Press %1").arg(shortcut));
    m_stepLines[0]->setText(tr("In any app — Firefox, Slack, LibreOffice. Meravox stays in the system tray."));
    m_stepTitles[1]->setText(tr("Say what you mean"));
    m_stepLines[1]->setText(tr("A small bar shows it's listening."));
    m_stepTitles[2]->setText(tr("Press %1 again").arg(shortcut));
    m_stepLines[2]->setText(tr("The text is typed straight in where your cursor was."));
}
