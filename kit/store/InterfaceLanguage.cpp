#include "kit/store/InterfaceLanguage.h"

#include "kit/log/Log.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QCoreApplication>

InterfaceLanguage& InterfaceLanguage::instance()
{
    static InterfaceLanguage* language = new InterfaceLanguage;
    return *language;
}

InterfaceLanguage::InterfaceLanguage()
{
    refresh();
    // Another window or process may switch the language: follow it at once.
    SettingsNotifier::instance().watch(SharedStore::Key::uiLanguage, this, [this] { refresh(); });
}

void InterfaceLanguage::setLanguage(const QString& code)
{
    SharedStore::setValue(SharedStore::Key::uiLanguage, code);
    refresh();
}

void InterfaceLanguage::refresh()
{
    apply(SharedStore::interfaceLanguageIsAmharic(), false);
}

void InterfaceLanguage::apply(bool amharic, bool force)
{
    if (m_applied && !force && amharic == m_amharic)
        return;
    m_applied = true;
    m_amharic = amharic;
    if (amharic && !m_installed) {
        if (!m_loaded)
            m_loaded = m_translator.load(QStringLiteral(":/i18n/meravox_am.qm"));
        if (!m_loaded)
            qCWarning(lcMeravox) << "Amharic translation missing from the build";
        else
            m_installed = QCoreApplication::installTranslator(&m_translator);
    } else if (!amharic && m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    // Installing or removing the translation posts QEvent::LanguageChange to every window, where
    // widgets re-label in changeEvent(). Delivered now, so that whoever switched the language reads
    // the new texts on return; only those events are sent, nothing else of the queue runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit changed(amharic);
}
