#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of the Settings page: its title above a card that holds its rows. Sections
// re-label on a language change and re-read their state in refresh().
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(QWidget* parent = nullptr);

    QString title() const;
    // Re-reads what the section shows (on appearing, and when the window becomes active).
    virtual void refresh() { }

protected:
    void setTitle(const QString& title);
    // The card's layout, where the section puts its rows.
    QVBoxLayout* body() const { return m_body; }
    virtual void retranslate() = 0;
    void changeEvent(QEvent* event) override;

    // Small type in the secondary colour, for descriptions under a row's title.
    static QLabel* descriptionLabel(QWidget* parent);

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
};
