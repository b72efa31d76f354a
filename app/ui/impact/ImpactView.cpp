/*
 * Shows usage figures for the transcription history as a scrolling page. A header with title,
 * subtitle and period picker sits over a stack that holds either the figures or an empty state.
 * refresh() builds an ImpactModel from every transcription, the picked period, the data-sharing
 * consent, the time from m_clock and the interface locale that the History tab also uses. It then
 * copies the model's texts into the labels. The widgets are built once; later only their texts,
 * the chart's data, the streak symbol and the training card's visibility change. Refresh runs on a
 * period change, a history change, a consent change, a language change, each show and setClock.
 */
#include "app/ui/impact/ImpactView.h"

#include "app/history/DailyWords.h"
#include "app/history/TranscriptionHistory.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/history/HistoryListModel.h"
#include "app/ui/impact/PeriodPicker.h"
#include "app/ui/impact/WordsChart.h"
#include "app/ui/main/MvxCard.h"
#include "app/ui/popover/PopoverStyle.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int cardPadding = 18;
constexpr int symbolSize = 24;

// The font is derived from the parent's, and new labels wrap by default; secondary labels take
// their text color from PopoverStyle::secondary of their own palette.
QLabel* makeLabel(QWidget* parent, qreal size, QFont::Weight weight = QFont::Normal, bool secondary = false)
{
    auto* label = new QLabel(parent);
    label->setFont(Appearance::font(parent->font(), size, weight));
    label->setWordWrap(true);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, PopoverStyle::secondary(p));
        label->setPalette(p);
    }
    return label;
}

void setColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// A card whose layout leaves room for the card's shadow and pads its content.
template <typename Layout> std::pair<MvxCard*, Layout*> card(QWidget* parent, int spacing = 6)
{
    // The layout's margins are the shadow's plus the padding, two pixels less above and below:
    // with cardPadding 18, that is 18 at the sides and 16 at top and bottom, inside the shadow.
    auto* c = new MvxCard(16, parent);
    auto* layout = new Layout(c);
    const QMargins shadow = MvxCard::shadowMargins();
    layout->setContentsMargins(shadow + QMargins(cardPadding, cardPadding - 2, cardPadding, cardPadding - 2));
    layout->setSpacing(spacing);
    return {c, layout};
}

} // namespace

// m_clock reads the wall clock by default; setClock replaces it, and every refresh asks it once
// for "now".
ImpactView::ImpactView(TranscriptionHistory& history, QWidget* parent)
    : QScrollArea(parent)
    , m_history(history)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setFrameShape(QFrame::NoFrame);
    // With a resizable widget the page follows the viewport's width, so wrapped labels re-flow
    // instead of scrolling sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // No parent: setWidget below takes ownership of the page.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget(page);
    content->setMaximumWidth(maximumContentWidth);
    outer->addWidget(content);

    m_title = makeLabel(content, 24, QFont::Bold);
    m_subtitle = makeLabel(content, 13, QFont::Normal, true);
    m_picker = new PeriodPicker(content);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addLayout(titles, 1);
    header->addWidget(m_picker, 0, Qt::AlignTop);

    // The stack exists before buildFigures and buildEmptyState run, because both parent their
    // pages to it.
    m_stack = new QStackedWidget(content);
    // Both builders also set the label members that refresh() writes, so they must run before the
    // first refresh.
    m_figures = buildFigures();
    m_empty = buildEmptyState();
    m_stack->addWidget(m_figures);
    m_stack->addWidget(m_empty);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addLayout(header);
    layout->addWidget(m_stack);
    layout->addStretch();
    setWidget(page);

    connect(m_picker, &PeriodPicker::periodChanged, this, &ImpactView::refresh);
    connect(&history, &TranscriptionHistory::changed, this, &ImpactView::refresh);
    // The consent is one of ImpactModel::make's inputs, so a change to it recomputes the page.
    SettingsNotifier::instance().watch(SharedStore::Key::dataSharingConsent, this, [this] { refresh(); });
    // m_emptyHint exists only after buildEmptyState, so this connection comes after it; a click is
    // re-emitted as dictateRequested.
    connect(m_emptyHint, &QPushButton::clicked, this, &ImpactView::dictateRequested);
    refresh();
}

QWidget* ImpactView::buildFigures()
{
    auto* figures = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(figures);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The headline: words, time saved, and the chart of words per day.
    auto [headline, headlineLayout] = card<QVBoxLayout>(figures, 10);
    m_headlineTitle = makeLabel(headline, 12, QFont::DemiBold, true);
    m_headlineValue = makeLabel(headline, 44, QFont::Bold);
    setColor(m_headlineValue, PopoverStyle::accent(palette()));
    m_headlineSubtitle = makeLabel(headline, 12, QFont::Normal, true);
    // Time saved sits in a column whose leading stretch pushes it down: the value is aligned to
    // the bottom and its label to the top, so the two read as one block beside the word count.
    m_timeSavedValue = makeLabel(headline, 26, QFont::Bold);
    m_timeSavedValue->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_timeSavedLabel = makeLabel(headline, 12, QFont::Normal, true);
    m_timeSavedLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(m_headlineTitle);
    words->addWidget(m_headlineValue);
    words->addWidget(m_headlineSubtitle);
    auto* saved = new QVBoxLayout;
    saved->setSpacing(2);
    saved->addStretch();
    saved->addWidget(m_timeSavedValue);
    saved->addWidget(m_timeSavedLabel);
    auto* top = new QHBoxLayout;
    top->addLayout(words, 1);
    top->addLayout(saved);
    headlineLayout->addLayout(top);
    m_chart = new WordsChart(headline);
    headlineLayout->addWidget(m_chart);
    layout->addWidget(headline);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(4);
    // Each slot of m_tileValues gets one equally stretched card. refresh() indexes these slots by
    // the model's tile index, so the model's tile count must not exceed their number.
    for (std::size_t i = 0; i < m_tileValues.size(); ++i) {
        auto [tile, tileLayout] = card<QVBoxLayout>(figures, 2);
        m_tileValues[i] = makeLabel(tile, 22, QFont::Bold);
        m_tileLabels[i] = makeLabel(tile, 12, QFont::Normal, true);
        tileLayout->addWidget(m_tileValues[i]);
        tileLayout->addWidget(m_tileLabels[i]);
        tiles->addWidget(tile, 1);
    }
    layout->addLayout(tiles);

    auto [breakdown, breakdownLayout] = card<QVBoxLayout>(figures, 4);
    m_breakdownTitle = makeLabel(breakdown, 15, QFont::Bold);
    breakdownLayout->addWidget(m_breakdownTitle);
    breakdownLayout->addSpacing(6);
    // Amharic first, then English; each Row holds a title, a word count, a detail and a note.
    m_amharic = buildRow(breakdown, breakdownLayout);
    breakdownLayout->addSpacing(10);
    m_english = buildRow(breakdown, breakdownLayout);
    layout->addWidget(breakdown);

    auto [streak, streakLayout] = card<QHBoxLayout>(figures, 12);
    m_streakSymbol = new QLabel(streak);
    m_streakSymbol->setFixedSize(symbolSize, symbolSize);
    m_streakText = makeLabel(streak, 15, QFont::Bold);
    m_activeDays = makeLabel(streak, 12, QFont::Normal, true);
    auto* streakTexts = new QVBoxLayout;
    streakTexts->setSpacing(2);
    streakTexts->addWidget(m_streakText);
    streakTexts->addWidget(m_activeDays);
    streakLayout->addWidget(m_streakSymbol, 0, Qt::AlignVCenter);
    streakLayout->addLayout(streakTexts, 1);
    layout->addWidget(streak);

    auto [training, trainingLayout] = card<QHBoxLayout>(figures, 12);
    // Kept so refresh() can hide the whole card when the model shows no training note.
    m_trainingCard = training;
    auto* heart = new QLabel(training);
    heart->setFixedSize(symbolSize, symbolSize);
    heart->setPixmap(Symbol::pixmap(QStringLiteral("heart.fill"), QSize(symbolSize - 4, symbolSize - 4),
        PopoverStyle::accent(palette()), devicePixelRatioF()));
    heart->setAlignment(Qt::AlignCenter);
    m_trainingNote = makeLabel(training, 13, QFont::DemiBold);
    trainingLayout->addWidget(heart);
    trainingLayout->addWidget(m_trainingNote, 1);
    layout->addWidget(training);

    m_footerTotals = makeLabel(figures, PopoverStyle::captionSize, QFont::Normal, true);
    m_footerEstimate = makeLabel(figures, PopoverStyle::captionSize, QFont::Normal, true);
    layout->addSpacing(6);
    layout->addWidget(m_footerTotals);
    layout->addWidget(m_footerEstimate);
    return figures;
}

ImpactView::Row ImpactView::buildRow(QWidget* parent, QVBoxLayout* layout)
{
    Row row;
    row.title = makeLabel(parent, 13, QFont::DemiBold);
    row.words = makeLabel(parent, 13, QFont::DemiBold);
    // The count stays on one line at the right, while the title beside it takes the stretch and
    // wraps.
    row.words->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.words->setWordWrap(false);
    row.detail = makeLabel(parent, 12, QFont::Normal, true);
    row.note = makeLabel(parent, PopoverStyle::captionSize, QFont::Normal);
    setColor(row.note, PopoverStyle::accent(palette()));
    auto* top = new QHBoxLayout;
    top->addWidget(row.title, 1);
    top->addWidget(row.words);
    layout->addLayout(top);
    layout->addWidget(row.detail);
    layout->addWidget(row.note);
    return row;
}

QWidget* ImpactView::buildEmptyState()
{
    auto* empty = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(0, 48, 0, 48);
    layout->setSpacing(10);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(Symbol::pixmap(
        QStringLiteral("chart.bar.xaxis"), QSize(36, 36), PopoverStyle::secondary(palette()), devicePixelRatioF()));
    symbol->setFixedSize(36, 36);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    m_emptyTitle = makeLabel(empty, 18, QFont::Bold);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyBody = makeLabel(empty, 13, QFont::Normal, true);
    m_emptyBody->setAlignment(Qt::AlignHCenter);
    // A flat button in the accent color with a pointing-hand cursor, so the hint reads as a link.
    m_emptyHint = new QPushButton(empty);
    m_emptyHint->setFlat(true);
    m_emptyHint->setCursor(Qt::PointingHandCursor);
    {
        QPalette p = m_emptyHint->palette();
        p.setColor(QPalette::ButtonText, PopoverStyle::accent(palette()));
        m_emptyHint->setPalette(p);
        m_emptyHint->setFont(Appearance::font(font(), 13, QFont::DemiBold));
    }
    layout->addWidget(m_emptyTitle);
    layout->addWidget(m_emptyBody);
    layout->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    return empty;
}

ImpactPeriod ImpactView::period() const
{
    return m_picker->period();
}

void ImpactView::setPeriod(ImpactPeriod period)
{
    m_picker->setPeriod(period);
}

void ImpactView::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // Refreshes at once, so the page reflects the new time.
    refresh();
}

bool ImpactView::emptyStateShown() const
{
    return m_stack->currentWidget() == m_empty;
}

bool ImpactView::trainingNoteShown() const
{
    // isHidden reports only an explicit hide, so the answer holds even while the view itself is
    // not shown; while the empty state is up, the note counts as not shown.
    return emptyStateShown() ? false : !m_trainingCard->isHidden();
}

void ImpactView::applyRow(const Row& row, const ImpactModel::BreakdownRow& model)
{
    row.title->setText(model.title);
    row.words->setText(model.words);
    row.detail->setText(model.detail);
    row.note->setText(model.note);
}

void ImpactView::refresh()
{
    const QDateTime now = m_clock();
    const QLocale locale = HistoryListModel::interfaceLocale();
    const QList<TranscriptionEntry>& entries = m_history.transcriptions();
    // Built from the full history, not from the History tab's filtered list.
    m_model
        = ImpactModel::make(entries, period(), SharedStore::value(SharedStore::Key::dataSharingConsent), now, locale);

    m_title->setText(m_model.title);
    m_subtitle->setText(m_model.subtitle);
    m_picker->update();
    m_picker->updateGeometry();
    m_stack->setCurrentWidget(m_model.isEmpty ? m_empty : m_figures);
    // A stacked widget sizes to its largest page; the scrolling page should only be as tall as
    // the one shown.
    m_figures->setSizePolicy(QSizePolicy::Preferred, m_model.isEmpty ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    // Each policy flips with isEmpty, so exactly one page is Preferred at a time.
    m_empty->setSizePolicy(QSizePolicy::Preferred, m_model.isEmpty ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    if (m_model.isEmpty) {
        m_emptyTitle->setText(m_model.emptyTitle);
        m_emptyBody->setText(m_model.emptyBody);
        m_emptyHint->setText(m_model.emptyHint);
        // Only the chart is cleared; the figures' labels keep their old texts, hidden behind the
        // empty page, until a refresh with data.
        m_chart->setData({});
        return;
    }

    m_headlineTitle->setText(m_model.headlineTitle);
    m_headlineValue->setText(m_model.headlineValue);
    m_headlineSubtitle->setText(m_model.headlineSubtitle);
    m_timeSavedValue->setText(m_model.timeSavedValue);
    m_timeSavedLabel->setText(m_model.timeSavedLabel);
    // The chart uses the same entries, period and "now" as the model, so it matches the figures.
    m_chart->setData(DailyWords::of(entries, period(), now));
    for (std::size_t i = 0; i < m_model.tiles.size(); ++i) {
        m_tileValues[i]->setText(m_model.tiles[i].value);
        m_tileLabels[i]->setText(m_model.tiles[i].label);
    }
    m_breakdownTitle->setText(m_model.breakdownTitle);
    applyRow(m_amharic, m_model.amharic);
    applyRow(m_english, m_model.english);

    // The flame is drawn in warning orange, with the dark-mode variant when the view is dark;
    // otherwise a calendar is drawn in the secondary color.
    const bool flame = m_model.streakSymbol == ImpactModel::StreakSymbol::flame;
    m_streakSymbol->setPixmap(
        Symbol::pixmap(flame ? QStringLiteral("flame.fill") : QStringLiteral("calendar"), QSize(symbolSize, symbolSize),
            flame ? Appearance::warningOrange(Appearance::isDark(*this)) : PopoverStyle::secondary(palette()),
            devicePixelRatioF()));
    // The object name records which symbol is shown, since the pixmap carries no name.
    m_streakSymbol->setObjectName(flame ? QStringLiteral("flame.fill") : QStringLiteral("calendar"));
    m_streakText->setText(m_model.streakText);
    m_activeDays->setText(m_model.activeDaysText);
    // The card is shown or hidden on each refresh; its note text is set either way.
    m_trainingCard->setVisible(m_model.showsTrainingNote);
    m_trainingNote->setText(m_model.trainingNote);
    m_footerTotals->setText(m_model.footerTotals);
    m_footerEstimate->setText(m_model.footerEstimate);
}

void ImpactView::changeEvent(QEvent* event)
{
    // All the page's texts come from the model, so a language change rebuilds the model.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QScrollArea::changeEvent(event);
}

void ImpactView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // The days move on while the page is hidden.
    refresh();
}
