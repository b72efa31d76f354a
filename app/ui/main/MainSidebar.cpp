/*
 * Builds the sidebar list with one item per MainTabs::all entry, in that order, so a list row and
 * a tab's index in that array always match. A row change becomes selectionChanged only when the
 * tab differs from m_selection. retranslate sets each item's text and icon and runs again on
 * language or palette changes, tinting the icons with the window text colour. The Recording/Ready
 * line is painted, not a widget: it sits in the space the layout's bottom margin keeps free, and
 * it repaints when the recording state changes.
 */
#include "app/ui/main/MainSidebar.h"

#include "app/core/AppState.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"

#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int statusLineHeight = 36;

} // namespace

MainSidebar::MainSidebar(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setFixedWidth(190);
    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(18, 18));
    m_list->setSpacing(2);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (MainTab tab : MainTabs::all) {
        auto* item = new QListWidgetItem(m_list);
        // Each item also carries the tab's raw value under Qt::UserRole.
        item->setData(Qt::UserRole, MainTabs::rawValue(tab));
        item->setSizeHint(QSize(0, 32));
    }
    auto* layout = new QVBoxLayout(this);
    // The bottom margin equals the status line's height, which keeps the list clear of the painted
    // status line.
    layout->setContentsMargins(8, 12, 8, statusLineHeight);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1, as when nothing is current, is ignored.
        if (row < 0 || row >= int(MainTabs::all.size()))
            return;
        const MainTab tab = MainTabs::all[size_t(row)];
        if (tab == m_selection)
            return;
        m_selection = tab;
        emit selectionChanged(tab);
    });
    connect(&appState, &AppState::isRecordingChanged, this, qOverload<>(&QWidget::update));
    // Row 0 is impact, which already equals m_selection, so this first selection emits no
    // selectionChanged.
    m_list->setCurrentRow(0);
    // Items are created without text or icon; they get both here.
    retranslate();
}

void MainSidebar::setSelection(MainTab tab)
{
    // The list row equals the tab's position in MainTabs::all.
    const auto index = std::find(MainTabs::all.begin(), MainTabs::all.end(), tab) - MainTabs::all.begin();
    m_list->setCurrentRow(int(index));
}

QString MainSidebar::statusText() const
{
    return m_appState.isRecording() ? tr("Recording") : tr("Ready");
}

void MainSidebar::retranslate()
{
    const QColor color = palette().color(QPalette::WindowText);
    // Rows map to tabs by index, which holds because the constructor adds exactly one row per
    // MainTabs::all entry.
    for (int row = 0; row < m_list->count(); ++row) {
        const MainTab tab = MainTabs::all[size_t(row)];
        QListWidgetItem* item = m_list->item(row);
        item->setText(MainTabs::title(tab));
        // The icons are re-tinted here so they follow palette changes.
        item->setIcon(Symbol::icon(MainTabs::symbol(tab), color));
    }
    update();
}

void MainSidebar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MainSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(*this);
    painter.fillRect(rect(), Appearance::withAlpha(dark ? Qt::white : Qt::black, 0.035));
    painter.setPen(Appearance::withAlpha(palette().color(QPalette::WindowText), 0.12));
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));

    // The status line is inset 16 px on each side and is 28 px high within the 36 px kept free.
    const QRectF line(16, height() - statusLineHeight, width() - 32, statusLineHeight - 8);
    const QColor dot = m_appState.isRecording() ? Appearance::recordingRed()
                                                : Appearance::withAlpha(palette().color(QPalette::WindowText), 0.35);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    // The dot is centred vertically, and the text starts 8 px after the dot.
    painter.drawEllipse(QRectF(line.left(), line.center().y() - dotDiameter / 2, dotDiameter, dotDiameter));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(line.adjusted(dotDiameter + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, statusText());
}
