#pragma once

#include <QWidget>

class QLabel;
class SettingsSwitch;

// A setting that is on or off: its title, an optional description under it, the switch on the
// right. The row shows; the section binds the switch.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    explicit ToggleRow(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& description = {});
    QString titleText() const;
    QString descriptionText() const;
    SettingsSwitch* toggle() const { return m_switch; }
    // Sets the switch without announcing a change.
    void setOn(bool on);
    bool isOn() const;

signals:
    // The user flipped the switch.
    void toggled(bool on);

private:
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    SettingsSwitch* m_switch = nullptr;
};
