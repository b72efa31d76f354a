#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class Clipboard;
class IconButton;
class QLabel;
class QPlainTextEdit;

// The last transcript with a copy button, or a hint while there is none.
class TranscriptBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int copiedMilliseconds = 1200;

    // Copies through `clipboard` (not owned), or Qt's clipboard when there is none.
    explicit TranscriptBox(Clipboard* clipboard, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isCopied() const { return m_copied; }
    IconButton* copyButton() const { return m_copyButton; }
    QString placeholderTitle() const;
    QString placeholderHint() const;

    // Puts the text on the clipboard and shows the check mark for a moment.
    void copy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshCopyButton();
    void restyle();

    Clipboard* m_clipboard;
    QString m_text;
    bool m_copied = false;
    QTimer m_copiedTimer;
    QWidget* m_placeholder = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QPlainTextEdit* m_view = nullptr;
    IconButton* m_copyButton = nullptr;
};
