#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;

// Words as removable chips that flow onto as many lines as they need.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    explicit FlowChips(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    // The remove button of the chip at `index`.
    QToolButton* removeButton(int index) const;

signals:
    void removeRequested(const QString& item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QStringList m_items;
    QList<QWidget*> m_chips;
};
