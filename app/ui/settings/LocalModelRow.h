#pragma once

#include <QString>
#include <QWidget>

class LocalEnglishReadiness;
class QLabel;
class QPushButton;

// The on-device English model's line: whether PocketSphinx and its English model can run here,
// with the way forward when they cannot.
class LocalModelRow : public QWidget {
    Q_OBJECT
public:
    struct ModelState {
        enum class Kind { checking, unavailable, notInstalled, installed, failed };
        Kind kind = Kind::checking;
        // failed: the reason.
        QString text;
        bool operator==(const ModelState&) const = default;
    };

    explicit LocalModelRow(LocalEnglishReadiness& readiness, QWidget* parent = nullptr);

    // The readiness as this row shows it.
    static ModelState modelState(const LocalEnglishReadiness& readiness);

    ModelState state() const { return m_state; }
    QString text() const;
    // "Check again" or "Retry"; hidden when there is nothing to do.
    QPushButton* actionButton() const { return m_action; }
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void prepare();
    void display(const ModelState& state);

    LocalEnglishReadiness& m_readiness;
    ModelState m_state;
    // A preparation this row started (or joined) is running.
    bool m_preparing = false;
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
};
