/*
 * Declares the card that asks whether to transcribe only part of a file. It keeps a reference to
 * AppState, which must outlive the card, and holds its labels and buttons as Qt children.
 */
#pragma once

#include "app/core/AppState.h"

#include <QWidget>

class QLabel;
class QPushButton;

// Asks whether to transcribe only the part of a file that today's allowance covers.
class FilePromptCard : public QWidget {
    Q_OBJECT
public:
    explicit FilePromptCard(AppState& appState, QWidget* parent = nullptr);

    // fileName gives the full name from AppState, or an empty string when there is no prompt.
    // message gives the label's current text.
    QString fileName() const;
    QString message() const;
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* transcribeButton() const { return m_transcribe; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void restyle();
    void elideFileName();

    AppState& m_appState;
    QLabel* m_fileName = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_transcribe = nullptr;
};
