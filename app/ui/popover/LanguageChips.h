#pragma once

#include <QList>
#include <QWidget>

class Chip;

// One chip per dictation language, bound to the dictation-language setting.
class LanguageChips : public QWidget {
    Q_OBJECT
public:
    explicit LanguageChips(QWidget* parent = nullptr);

    // In declaration order of the languages.
    const QList<Chip*>& chips() const { return m_chips; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QList<Chip*> m_chips;
};
