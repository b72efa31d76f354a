#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QuotaModel;

// The minutes of cloud time left today, as a small capsule; hidden while the balance is unknown.
class QuotaChip : public QWidget {
    Q_OBJECT
public:
    explicit QuotaChip(QuotaModel& quota, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QuotaModel& m_quota;
    QString m_text;
    enum class Tone { secondary, warning, limit } m_tone = Tone::secondary;
};
