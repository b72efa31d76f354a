#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class AppState;

// One line of state under the record button (two when the text needs them), centred.
class StatusLabel : public QWidget {
    Q_OBJECT
public:
    explicit StatusLabel(AppState& appState, QWidget* parent = nullptr);

    QString text() const;
    // Recording red while recording or showing an error, else the secondary colour.
    QColor textColor() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    // The text broken into at most two lines for `width`, the second elided.
    QStringList lines(int width) const;

    AppState& m_appState;
};
