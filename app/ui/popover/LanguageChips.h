#pragma once

#include "app/core/AppState.h"

#include <QList>
#include <QWidget>

class Chip;

// One chip per dictation language, bound to the session's dictationLanguage.
class LanguageChips : public QWidget {
    Q_OBJECT
public:
    explicit LanguageChips(AppState& appState, QWidget* parent = nullptr);

    AppState::DictationLanguage selection() const { return m_appState.dictationLanguage(); }
    // In declaration order of the languages.
    const QList<Chip*>& chips() const { return m_chips; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppState& m_appState;
    QList<Chip*> m_chips;
};
