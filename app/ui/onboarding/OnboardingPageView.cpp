/*
 * Shared base for the setup pages. It supplies the default button text, a language-change hook
 * that re-reads the texts and then tells the surrounding view to refresh, and helpers that make
 * labels owned by the page in the setup's sizes and colours.
 */
#include "app/ui/onboarding/OnboardingPageView.h"

#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QLabel>

OnboardingPageView::OnboardingPageView(QWidget* parent)
    : QWidget(parent)
{
}

QString OnboardingPageView::buttonText() const
{
    return tr("Continue");
}

void OnboardingPageView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslate runs before stateChanged, so the view reads the page's new button text and
        // caption.
        retranslate();
        emit stateChanged();
    }
    QWidget::changeEvent(event);
}

QLabel* OnboardingPageView::heading(qreal size)
{
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("title"));
    label->setFont(Appearance::font(font(), size, QFont::Bold));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

QLabel* OnboardingPageView::line(qreal size, bool secondary)
{
    auto* label = new QLabel(this);
    label->setFont(Appearance::font(font(), size));
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        // The secondary colour is taken from the page's palette and set on WindowText, the role
        // QLabel draws its text with.
        palette.setColor(QPalette::WindowText, PopoverStyle::secondary(this->palette()));
        label->setPalette(palette);
    }
    return label;
}

QLabel* OnboardingPageView::symbolLabel(const QString& name, int size, const QColor& color)
{
    auto* label = new QLabel(this);
    // Drawn at the page's device pixel ratio so the symbol stays sharp on scaled screens; the
    // label is fixed to the symbol's size.
    label->setPixmap(Symbol::pixmap(name, QSize(size, size), color, devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QLabel* OnboardingPageView::orangeNote()
{
    // A size-12 line without the secondary colour, whose text colour is then replaced by the
    // warning orange for the current light or dark palette.
    QLabel* note = line(12, false);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Appearance::warningOrange(Appearance::isDark(this->palette())));
    note->setPalette(palette);
    return note;
}
