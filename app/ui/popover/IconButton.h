#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

// A small borderless symbol button with a tooltip; its help text is also its accessible name.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit IconButton(const QString& systemName, QWidget* parent = nullptr);

    QString systemName() const { return m_systemName; }
    void setSystemName(const QString& name);
    QString help() const { return toolTip(); }
    void setHelp(const QString& help);
    // Nothing: the secondary text colour.
    void setSymbolColor(std::optional<QColor> color);
    std::optional<QColor> symbolColor() const { return m_color; }

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_systemName;
    std::optional<QColor> m_color;
    bool m_hovering = false;
    // Highlighted for keyboard focus only, not for the focus a popup hands its first button.
    bool m_keyboardFocus = false;
};
