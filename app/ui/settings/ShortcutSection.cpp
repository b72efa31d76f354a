#include "ui/settings/ShortcutSection.h"

#include "platform/GlobalShortcut.h"
#include "ui/shortcut/ShortcutRecorder.h"
#include "ui/shortcut/ShortcutRecorderBinding.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutSection::ShortcutSection(GlobalShortcut& shortcut, QWidget* parent)
    : SettingsSection(parent)
    , m_shortcut(shortcut)
{
    m_label = new QLabel(this);
    m_recorder = new ShortcutRecorder(this);
    bindShortcutRecorder(*m_recorder, shortcut);
    auto* row = new QHBoxLayout;
    row->addWidget(m_label, 1, Qt::AlignTop);
    row->addWidget(m_recorder);
    m_hint = descriptionLabel(this);

    m_toggleHelp = new QWidget(this);
    m_toggleText = descriptionLabel(m_toggleHelp);
    auto* command = new QLabel(QString::fromLatin1(toggleCommand), m_toggleHelp);
    command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copy = new QPushButton(m_toggleHelp);
    connect(m_copy, &QPushButton::clicked, this,
        [] { QGuiApplication::clipboard()->setText(QString::fromLatin1(toggleCommand)); });
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(command, 1);
    commandRow->addWidget(m_copy);
    auto* help = new QVBoxLayout(m_toggleHelp);
    help->setContentsMargins(0, 0, 0, 0);
    help->addWidget(m_toggleText);
    help->addLayout(commandRow);

    body()->addLayout(row);
    body()->addWidget(m_hint);
    body()->addWidget(m_toggleHelp);
    retranslate();
    refresh();
}

void ShortcutSection::refresh()
{
    const bool available = m_shortcut.isAvailable();
    m_label->setVisible(available);
    m_recorder->setVisible(available);
    m_toggleHelp->setVisible(!available);
    if (available)
        m_recorder->refresh();
}

void ShortcutSection::retranslate()
{
    setTitle(tr("Shortcut"));
    m_label->setText(tr("Dictation shortcut"));
    m_hint->setText(tr("Tap once to start, again to stop."));
    m_toggleText->setText(tr("This desktop doesn't let apps set a global shortcut. Add a shortcut in your system's "
                             "keyboard settings that runs this command:"));
    m_copy->setText(tr("Copy"));
}
