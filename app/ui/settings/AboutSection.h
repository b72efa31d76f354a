#pragma once

#include "app/ui/settings/SettingsSection.h"

#include <QDateTime>

class QLabel;

// "About": the version and the revision it was built from, when the executable was built, and
// where it lives.
class AboutSection : public SettingsSection {
    Q_OBJECT
public:
    explicit AboutSection(QWidget* parent = nullptr);

    // "0.1.0 (1a2b3c4)"; the version alone when the build knew no revision.
    static QString versionText();
    // In the interface language's locale, with its date and time formats.
    static QString builtText(const QDateTime& built);

    QString version() const;
    QString built() const;
    QString location() const;

protected:
    void retranslate() override;

private:
    QLabel* m_versionTitle = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_builtTitle = nullptr;
    QLabel* m_built = nullptr;
    QLabel* m_locationTitle = nullptr;
    QLabel* m_location = nullptr;
};
