#pragma once

#include "app/english/EnglishModel.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The English models this computer has or can have. en-US is always supported: the distribution
// packages its model (pocketsphinx-en-us), installed or not. Any other English locale is
// supported when the user put a model folder for it under $XDG_DATA_HOME/meravox/models/<locale>/;
// such a folder also overrides the packaged en-US model when it is complete.
class EnglishModelCatalog {
public:
    // An empty userModelsFolder means $XDG_DATA_HOME/meravox/models, looked up on every call.
    explicit EnglishModelCatalog(QString systemModelFolder = defaultSystemModelFolder(), QString userModelsFolder = {});

    static QString defaultSystemModelFolder();
    QString userModelsFolder() const;

    // BCP-47 identifiers, en-US first.
    QStringList supportedLocales() const;
    // The supported locale with the same language and territory, if any.
    std::optional<QString> supportedLocale(const QLocale& equivalentTo) const;
    // The installed model of a supported locale, or else its (incomplete) model; nothing for an
    // unsupported locale.
    std::optional<EnglishModel> model(const QString& locale) const;

    // "en_GB", "en-gb", "en-GB" → "en-GB"; empty for anything that is not an English locale.
    static QString englishIdentifier(const QString& name);

private:
    QString m_systemFolder;
    QString m_userFolder;
};
