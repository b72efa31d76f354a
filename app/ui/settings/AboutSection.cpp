/*
 * Fills the About section's grid of title and value rows with the build's version, the
 * executable's modification time and its path. retranslate sets every label, values included, so a
 * language change also reformats the date in the new locale.
 */
#include "app/ui/settings/AboutSection.h"

#include "kit/store/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

AboutSection::AboutSection(QWidget* parent)
    : SettingsSection(parent)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // Each value is plain text that wraps and can be selected with the mouse. It sits in the
    // second column, which takes all the extra width.
    const auto row = [&](QLabel*& title, QLabel*& value, int at) {
        title = new QLabel(this);
        value = new QLabel(this);
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(title, at, 0, Qt::AlignTop);
        grid->addWidget(value, at, 1);
    };
    row(m_versionTitle, m_version, 0);
    row(m_builtTitle, m_built, 1);
    row(m_locationTitle, m_location, 2);
    grid->setColumnStretch(1, 1);
    body()->addLayout(grid);
    retranslate();
}

QString AboutSection::versionText()
{
    const QString revision = QStringLiteral(MERAVOX_GIT_REVISION);
    const QString version = QStringLiteral(MERAVOX_VERSION);
    return revision.isEmpty() ? version : version + QStringLiteral(" (") + revision + QLatin1Char(')');
}

QString AboutSection::builtText(const QDateTime& built)
{
    // Only Amharic and US English are chosen between, so any interface language other than Amharic
    // formats dates in US English.
    const QLocale locale = InterfaceLanguage::instance().isAmharic() ? QLocale(QLocale::Amharic, QLocale::Ethiopia)
                                                                     : QLocale(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = built.toLocalTime();
    return locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString AboutSection::version() const
{
    return m_version->text();
}

QString AboutSection::built() const
{
    return m_built->text();
}

QString AboutSection::location() const
{
    return m_location->text();
}

void AboutSection::retranslate()
{
    setTitle(tr("About"));
    m_versionTitle->setText(tr("Version"));
    m_builtTitle->setText(tr("Built"));
    m_locationTitle->setText(tr("Location"));
    const QString executable = QCoreApplication::applicationFilePath();
    m_version->setText(versionText());
    // The build time shown is the executable file's last-modified time, turned into local time by
    // builtText.
    m_built->setText(builtText(QFileInfo(executable).lastModified()));
    m_location->setText(executable);
}
