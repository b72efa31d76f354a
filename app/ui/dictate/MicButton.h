#pragma once

#include <QAbstractButton>

class AppState;

// The Dictate tab's round microphone button, 88 points: starts a dictation whose text stays in
// the window, or stops and transcribes it. Disabled while transcribing.
class MicButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 88;

    explicit MicButton(AppState& appState, QWidget* parent = nullptr);

    // "stop.fill", "ellipsis" or "mic.fill".
    QString systemName() const;
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    AppState& m_appState;
};
