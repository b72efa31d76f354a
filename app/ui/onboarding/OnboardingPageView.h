#pragma once

#include <QString>
#include <QWidget>

class QColor;
class QLabel;

// One page of the setup walk-through: its texts, what the bottom button says there, and whether
// the user may go on. The view around it holds the top bar and the button.
class OnboardingPageView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingPageView(QWidget* parent = nullptr);

    // Whether the bottom button may take the user on from this page.
    virtual bool canGoOn() const { return true; }
    virtual QString buttonText() const;
    // The line under the button; empty on most pages.
    virtual QString caption() const { return {}; }
    // Re-reads what the page shows from its sources.
    virtual void refresh() { }

signals:
    // The button's text, the caption or the page's rule may have changed.
    void stateChanged();

protected:
    // Sets every text in the current interface language.
    virtual void retranslate() = 0;
    void changeEvent(QEvent* event) override;

    // The page's heading, named "title".
    QLabel* heading(qreal size = 24);
    QLabel* line(qreal size = 13, bool secondary = true);
    QLabel* symbolLabel(const QString& name, int size, const QColor& color);
    // A warning line in orange.
    QLabel* orangeNote();
};
