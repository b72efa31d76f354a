/*
 * Builds the History tab and routes the user's actions to the history. The header holds the title,
 * a search capsule and Clear all. Below a divider, a stacked body shows either the card list or
 * the empty state. Typing sets the model's search; the model resets and emits refreshed, and
 * refresh() then picks the body page and restores the current row after a delete. The delegate's
 * Copy and Delete signals and the keyboard shortcuts end in copyEntry or deleteEntry. Pointer
 * moves caught on the list's viewport go to the delegate's hover handling.
 */
#include "app/ui/history/HistoryView.h"

#include "app/history/TranscriptionHistory.h"
#include "app/platform/Clipboard.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/history/HistoryCardDelegate.h"
#include "app/ui/history/HistoryListModel.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int emptySymbolSize = 36;

// The pixmap is rendered at the parent's device pixel ratio, and the label is fixed to the
// symbol's size so layouts never stretch it.
QLabel* symbolLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbol::pixmap(name, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

HistoryView::HistoryView(TranscriptionHistory& history, Clipboard& clipboard, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_clipboard(clipboard)
{
    m_model = new HistoryListModel(history, this);

    m_title = new QLabel(this);
    m_title->setFont(Appearance::font(font(), 22, QFont::Bold));

    auto* searchBox = new QWidget(this);
    searchBox->setObjectName(QStringLiteral("historySearchBox"));
    // A plain QWidget paints a style-sheet background only with this attribute; the object-name
    // selector keeps the capsule's fill and rounding off its children.
    searchBox->setAttribute(Qt::WA_StyledBackground);
    // The tint is slightly stronger in dark mode: 0.10 against 0.06.
    const QColor capsule = PopoverStyle::tint(palette(), Appearance::isDark(*this) ? 0.10 : 0.06);
    searchBox->setStyleSheet(
        QStringLiteral("#historySearchBox { background: rgba(%1, %2, %3, %4); border-radius: 14px; }")
            .arg(capsule.red())
            .arg(capsule.green())
            .arg(capsule.blue())
            .arg(capsule.alphaF()));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 6, 10, 6);
    searchRow->setSpacing(6);
    searchRow->addWidget(
        symbolLabel(QStringLiteral("magnifyingglass"), 14, PopoverStyle::secondary(palette()), searchBox));
    m_search = new QLineEdit(searchBox);
    m_search->setFrame(false);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(searchFieldWidth);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    searchRow->addWidget(m_search);

    m_clearAll = new QPushButton(this);
    {
        // Destructive: the recording red.
        QPalette destructive = m_clearAll->palette();
        destructive.setColor(QPalette::ButtonText, Appearance::recordingRed());
        m_clearAll->setPalette(destructive);
    }

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(12);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(searchBox);
    header->addWidget(m_clearAll);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 0.3);"));

    m_list = new QListView(this);
    m_list->setModel(m_model);
    // Parented to the list, so it is destroyed with it; it also holds a reference to the list.
    m_delegate = new HistoryCardDelegate(*m_list, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust lays the items out again on every resize, because a card's height depends on the
    // width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    // Cards are measured a batch at a time between frames, so opening the tab on a full history
    // does not stall the window while a thousand texts are measured.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(100);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens an editor; the selectable label over a card's text comes from the
    // delegate alone.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, the viewport sends moves only while a button is held, and the hover
    // highlight would not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    // The uuid is read from the index when the signal arrives, so the action targets that entry
    // rather than a row number.
    connect(m_delegate, &HistoryCardDelegate::copyRequested, this,
        [this](const QModelIndex& index) { copyEntry(index.data(HistoryListModel::IdRole).toUuid()); });
    connect(m_delegate, &HistoryCardDelegate::deleteRequested, this,
        [this](const QModelIndex& index) { deleteEntry(index.data(HistoryListModel::IdRole).toUuid()); });

    m_emptyState = new QWidget(this);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setSpacing(10);
    empty->addStretch();
    empty->addWidget(symbolLabel(QStringLiteral("clock.arrow.circlepath"), emptySymbolSize,
                         PopoverStyle::secondary(palette()), m_emptyState),
        0, Qt::AlignHCenter);
    m_emptyText = new QLabel(m_emptyState);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    empty->addWidget(m_emptyText);
    empty->addStretch();

    m_body = new QStackedWidget(this);
    m_body->addWidget(m_list);
    m_body->addWidget(m_emptyState);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, m_model, &HistoryListModel::setSearch);
    // Clears at once; the history's change then refreshes the model and, through refreshed, this
    // view.
    connect(m_clearAll, &QPushButton::clicked, this, [this] { m_history.clearAll(); });
    connect(m_model, &HistoryListModel::refreshed, this, &HistoryView::refresh);

    // Works while the focus is anywhere inside the tab.
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    // With children, so Delete also fires while the focus is in a card's selectable label;
    // deleteFocusedEntry then picks that card.
    auto* remove = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(remove, &QShortcut::activated, this, &HistoryView::deleteFocusedEntry);
    // Only while the list itself has focus, so it does not fire while the focus is in a card's
    // selectable label.
    auto* copy = new QShortcut(QKeySequence::Copy, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        if (m_list->currentIndex().isValid())
            copyEntry(m_list->currentIndex().data(HistoryListModel::IdRole).toUuid());
    });

    // Texts are set before the first refresh picks the body page.
    retranslate();
    refresh();
}

bool HistoryView::emptyStateShown() const
{
    return m_body->currentWidget() == m_emptyState;
}

QString HistoryView::emptyStateText() const
{
    return m_emptyText->text();
}

void HistoryView::retranslate()
{
    m_title->setText(tr("History"));
    m_search->setPlaceholderText(tr("Search"));
    m_clearAll->setText(tr("Clear all"));
    m_emptyText->setText(tr("No transcriptions yet"));
}

void HistoryView::refresh()
{
    // Follows the unfiltered history, so Clear all stays visible while a search matches nothing.
    m_clearAll->setVisible(!m_model->historyIsEmpty());
    const bool empty = m_model->rowCount() == 0;
    m_body->setCurrentWidget(empty ? m_emptyState : m_list);
    // The row is clamped to the new last row. Deleting row 5 of 6 leaves rows 0 to 4, and min(5,
    // 4) makes row 4 current. Deleting row 2 of 10 keeps row 2, which now holds the entry that
    // followed.
    if (!empty && m_rowAfterDelete >= 0) {
        const QModelIndex current = m_model->index(std::min(m_rowAfterDelete, m_model->rowCount() - 1), 0);
        m_list->setCurrentIndex(current);
        m_list->scrollTo(current);
    }
    // Cleared on every refresh, so a later search or outside change never moves the selection.
    m_rowAfterDelete = -1;
}

void HistoryView::copyEntry(const QUuid& id)
{
    // Looks the id up among the shown entries only; an id that is not shown copies nothing and
    // leaves the clipboard untouched.
    for (const TranscriptionEntry& entry : m_model->entries()) {
        if (entry.id == id) {
            m_clipboard.clear();
            m_clipboard.setText(entry.text, Clipboard::Purpose::copy);
            return;
        }
    }
}

void HistoryView::deleteEntry(const QUuid& id)
{
    m_history.deleteEntry(id);
}

void HistoryView::deleteFocusedEntry()
{
    QModelIndex index = m_list->currentIndex();
    const QWidget* focus = QApplication::focusWidget();
    // When the focus is on the editor widget of the card that holds the selectable label, that
    // card is deleted instead of the current one.
    if (focus != nullptr && m_delegate->selectableIndex().isValid()
        && m_list->indexWidget(m_delegate->selectableIndex()) == focus)
        index = m_delegate->selectableIndex();
    if (!index.isValid())
        return;
    // Set before deleting, so the refresh that follows the history's change can keep this row
    // current.
    m_rowAfterDelete = index.row();
    deleteEntry(index.data(HistoryListModel::IdRole).toUuid());
}

void HistoryView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::FontChange) {
        // Heights were measured with the old font; doItemsLayout makes the list measure every card
        // again.
        m_delegate->invalidateSizes();
        m_list->doItemsLayout();
    }
    QWidget::changeEvent(event);
}

bool HistoryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Leave)
        m_delegate->clearHover();
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        // indexAt gives an invalid index over empty space, and the delegate then receives it with
        // an empty rectangle.
        const QModelIndex index = m_list->indexAt(position);
        m_delegate->pointerMoved(index, m_list->visualRect(index), position);
    }
    // The base result lets moves and leaves still reach the viewport.
    return QWidget::eventFilter(watched, event);
}
