#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

// The interface language: English source texts, Amharic from the compiled translation.
// English only when `mvx_uiLanguage` holds exactly "en"; Amharic otherwise, also when unset.
class InterfaceLanguage : public QObject {
    Q_OBJECT
public:
    static InterfaceLanguage& instance();

    bool isAmharic() const { return m_amharic; }
    // Stores the choice ("en" or "am") and switches the installed translation at once.
    void setLanguage(const QString& code);
    // Re-reads the setting (another view or process may have changed it) and applies it.
    void refresh();

signals:
    // For non-widgets: widgets re-label in changeEvent(QEvent::LanguageChange), sent before this.
    void changed(bool amharic);

private:
    InterfaceLanguage();
    void apply(bool amharic, bool force);

    QTranslator m_translator;
    bool m_loaded = false;
    bool m_installed = false;
    bool m_amharic = true;
    bool m_applied = false;
};
