/*
 * Paints each history item as a card with its wrapped text, a timestamp, an optional file label
 * and copy and delete buttons. geometry() lays these out from the item rect and the model's roles,
 * and paint, hit testing, tooltips and the editor's placement all share that layout. sizeHint
 * caches text heights per item id for the current viewport width. Hover and press state live in
 * the delegate; pointerMoved and clearHover update it and repaint the cards concerned. On the
 * pointer reaching a card's text, makeSelectable opens a persistent editor, a selectable QLabel,
 * over it, and paint then leaves that text to the label.
 */
#include "app/ui/history/HistoryCardDelegate.h"

#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/history/HistoryListModel.h"
#include "app/ui/main/MvxCard.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int buttonGap = 2;
constexpr int fileSymbolSize = 12;
constexpr int labelGap = 10;

// The top and bottom of an item around its card: room for the shadow between cards, and the
// list's padding above the first card and below the last.
QMargins itemMargins(const QModelIndex& index)
{
    // Inner edges get the shadow margins; the first row's top and the last row's bottom get
    // outerPadding, both for a single row.
    const QMargins shadow = MvxCard::shadowMargins();
    const int top = index.row() == 0 ? HistoryCardDelegate::outerPadding : shadow.top();
    const int bottom
        = index.row() == index.model()->rowCount() - 1 ? HistoryCardDelegate::outerPadding : shadow.bottom();
    return {HistoryCardDelegate::horizontalPadding, top, HistoryCardDelegate::horizontalPadding, bottom};
}

} // namespace

HistoryCardDelegate::Part HistoryCardDelegate::Geometry::partAt(const QPoint& point) const
{
    // The first match wins, in the order copy, delete, text.
    if (copyButton.contains(point))
        return Part::copy;
    if (deleteButton.contains(point))
        return Part::remove;
    if (text.contains(point))
        return Part::text;
    return Part::none;
}

HistoryCardDelegate::HistoryCardDelegate(QAbstractItemView& view, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
{
}

QFont HistoryCardDelegate::textFont() const
{
    return Appearance::font(m_view.font(), textSize);
}

QFont HistoryCardDelegate::captionFont() const
{
    return Appearance::font(m_view.font(), captionSize);
}

int HistoryCardDelegate::captionHeight() const
{
    // The caption row is never shorter than a button.
    return std::max(QFontMetrics(captionFont()).height(), buttonSize);
}

int HistoryCardDelegate::textWidth(int itemWidth) const
{
    // At least 1, so a very narrow viewport still gives a positive wrapping width.
    return std::max(1, itemWidth - 2 * horizontalPadding - 2 * inset);
}

int HistoryCardDelegate::textHeight(const QString& text, int width) const
{
    // The box is made very tall so that only the width limits the wrapping.
    return QFontMetrics(textFont()).boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text).height();
}

void HistoryCardDelegate::pointerMoved(const QModelIndex& index, const QRect& itemRect, const QPoint& position)
{
    const Part part = index.isValid() ? geometry(itemRect, index).partAt(position) : Part::none;
    // Repaints only on a change; both cards are updated so the old one loses its highlight.
    if (index != m_hovered || part != m_hoveredPart) {
        const QPersistentModelIndex before = m_hovered;
        m_hovered = index;
        m_hoveredPart = part;
        if (before.isValid())
            m_view.update(before);
        if (index.isValid())
            m_view.update(index);
    }
    // Called on every move over text; makeSelectable returns at once for the card already open.
    if (part == Part::text)
        makeSelectable(index);
}

void HistoryCardDelegate::clearHover()
{
    const QPersistentModelIndex before = std::exchange(m_hovered, QPersistentModelIndex());
    m_hoveredPart = Part::none;
    if (before.isValid())
        m_view.update(before);
}

void HistoryCardDelegate::invalidateSizes()
{
    // -1 never equals a viewport width, so the next sizeHint measures again.
    m_heights.clear();
    m_measuredWidth = -1;
}

HistoryCardDelegate::Geometry HistoryCardDelegate::geometry(const QRect& itemRect, const QModelIndex& index) const
{
    Geometry g;
    g.card = itemRect.marginsRemoved(itemMargins(index));
    const QRect content = g.card.adjusted(inset, inset, -inset, -inset);
    const QString text = index.data(HistoryListModel::TextRole).toString();
    g.text = QRect(content.left(), content.top(), content.width(), textHeight(text, content.width()));
    // QRect's bottom is inclusive, hence the + 1 before the spacing.
    const int rowTop = g.text.bottom() + 1 + spacing;
    const int rowHeight = captionHeight();
    g.deleteButton
        = QRect(content.right() + 1 - buttonSize, rowTop + (rowHeight - buttonSize) / 2, buttonSize, buttonSize);
    g.copyButton = g.deleteButton.translated(-(buttonSize + buttonGap), 0);
    const QFontMetrics caption(captionFont());
    const QString timestamp = index.data(HistoryListModel::TimestampTextRole).toString();
    g.timestamp = QRect(content.left(), rowTop, caption.horizontalAdvance(timestamp) + 1, rowHeight);
    if (!index.data(HistoryListModel::FileNameRole).isNull()) {
        const int left = g.timestamp.right() + 1 + labelGap;
        const int right = g.copyButton.left() - labelGap;
        // The label fills the space between timestamp and copy button, less labelGap each side,
        // only if it exceeds the 12-pixel symbol; otherwise it stays empty and paint skips it.
        if (right > left + fileSymbolSize)
            g.fileLabel = QRect(left, rowTop, right - left, rowHeight);
    }
    return g;
}

QString HistoryCardDelegate::elidedFileName(const QString& name, int width) const
{
    return QFontMetrics(captionFont()).elidedText(name, Qt::ElideMiddle, width);
}

QSize HistoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = m_view.viewport()->width();
    // Heights depend on the wrapping width, so a new width clears the whole cache.
    if (width != m_measuredWidth) {
        m_heights.clear();
        m_measuredWidth = width;
    }
    const QUuid id = index.data(HistoryListModel::IdRole).toUuid();
    auto height = m_heights.constFind(id);
    if (height == m_heights.constEnd())
        height = m_heights.insert(id, textHeight(index.data(HistoryListModel::TextRole).toString(), textWidth(width)));
    const QMargins margins = itemMargins(index);
    // Follows geometry's vertical layout: margin, inset, text, spacing, caption row, inset,
    // margin.
    return {width, margins.top() + inset + *height + spacing + captionHeight() + inset + margins.bottom()};
}

void HistoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = m_view.palette();
    const bool dark = Appearance::isDark(palette);
    const Geometry g = geometry(option.rect, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    MvxCard::paint(*painter, g.card, radius, dark);
    // The focus ring is drawn only while the view itself has focus.
    if ((option.state & QStyle::State_HasFocus) && m_view.hasFocus()) {
        painter->setPen(QPen(PopoverStyle::accent(palette), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(g.card).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    // Under the selectable label the label draws the text itself.
    if (index != m_selectable || !m_view.indexWidget(index)) {
        painter->setFont(textFont());
        painter->setPen(palette.color(QPalette::WindowText));
        painter->drawText(
            g.text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data(HistoryListModel::TextRole).toString());
    }

    const QColor secondary = PopoverStyle::secondary(palette);
    painter->setFont(captionFont());
    painter->setPen(secondary);
    painter->drawText(
        g.timestamp, Qt::AlignLeft | Qt::AlignVCenter, index.data(HistoryListModel::TimestampTextRole).toString());
    if (!g.fileLabel.isEmpty()) {
        const QRect symbol(
            g.fileLabel.left(), g.fileLabel.center().y() - fileSymbolSize / 2, fileSymbolSize, fileSymbolSize);
        Symbol::paint(*painter, QStringLiteral("doc.badge.waveform"), symbol, secondary);
        // The name starts 4 pixels after the symbol and is elided in the middle.
        const QRect name = g.fileLabel.adjusted(fileSymbolSize + 4, 0, 0, 0);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
            elidedFileName(index.data(HistoryListModel::FileNameRole).toString(), name.width()));
    }

    const bool hoveredCard = index == m_hovered;
    // The hovered button gets a tinted rounded background and the text colour; others use the
    // secondary colour.
    const auto button = [&](const QRect& rect, Part part, const QString& symbol) {
        const bool hovered = hoveredCard && m_hoveredPart == part;
        if (hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(PopoverStyle::tint(palette, dark ? 0.12 : 0.08));
            painter->drawRoundedRect(QRectF(rect), 6, 6);
        }
        Symbol::paint(*painter, symbol, QRectF(rect).adjusted(4, 4, -4, -4),
            hovered ? palette.color(QPalette::WindowText) : secondary);
    };
    button(g.copyButton, Part::copy, QStringLiteral("doc.on.doc"));
    button(g.deleteButton, Part::remove, QStringLiteral("trash"));
    painter->restore();
}

bool HistoryCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse == nullptr)
        return false;
    // Uses the same layout as paint, so clicks hit what is drawn.
    const Part part = geometry(option.rect, index).partAt(mouse->position().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pressedPart = part;
        // A press on a button is consumed, so the view does not handle it; presses elsewhere pass
        // through.
        return part == Part::copy || part == Part::remove;
    case QEvent::MouseButtonRelease: {
        const Part pressed = std::exchange(m_pressedPart, Part::none);
        // Only a left release on the part that was pressed acts; a drag from copy to delete does
        // nothing but is still consumed over a button.
        if (mouse->button() != Qt::LeftButton || pressed != part)
            return part == Part::copy || part == Part::remove;
        if (part == Part::copy) {
            emit copyRequested(index);
            return true;
        }
        if (part == Part::remove) {
            emit deleteRequested(index);
            return true;
        }
        // Releases on the text or blank card go to the view.
        return false;
    }
    default:
        return false;
    }
}

bool HistoryCardDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Geometry g = geometry(option.rect, index);
    switch (g.partAt(event->pos())) {
    case Part::copy:
        QToolTip::showText(event->globalPos(), tr("Copy"), view, g.copyButton);
        return true;
    case Part::remove:
        QToolTip::showText(event->globalPos(), tr("Delete"), view, g.deleteButton);
        return true;
    default:
        if (g.fileLabel.contains(event->pos())) {
            // The whole name, which the card may have shortened.
            QToolTip::showText(
                event->globalPos(), index.data(HistoryListModel::FileNameRole).toString(), view, g.fileLabel);
            return true;
        }
        // Elsewhere on the card any tooltip is hidden and the event is taken, so the base shows
        // none.
        QToolTip::hideText();
        return true;
    }
}

void HistoryCardDelegate::makeSelectable(const QModelIndex& index)
{
    if (index == m_selectable)
        return;
    if (m_selectable.isValid()) {
        // A selection the user made stays until they leave it for another card's text.
        if (auto* label = qobject_cast<QLabel*>(m_view.indexWidget(m_selectable));
            label != nullptr && label->hasSelectedText() && label->hasFocus())
            return;
        const QPersistentModelIndex before = m_selectable;
        // Cleared first so the repaint of the old card draws its text again.
        m_selectable = QPersistentModelIndex();
        m_view.closePersistentEditor(before);
        m_view.update(before);
    }
    m_selectable = index;
    // Opening calls createEditor, setEditorData and updateEditorGeometry for the index.
    if (index.isValid())
        m_view.openPersistentEditor(index);
}

QWidget* HistoryCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* label = new QLabel(parent);
    label->setFont(textFont());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::ClickFocus);
    label->setContextMenuPolicy(Qt::DefaultContextMenu);
    label->setAutoFillBackground(false);
    // Transparent so the card painted beneath shows through the label.
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void HistoryCardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* label = qobject_cast<QLabel*>(editor))
        label->setText(index.data(HistoryListModel::TextRole).toString());
}

void HistoryCardDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The label only shows the text: nothing goes back.
}

void HistoryCardDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Placed exactly on the painted text rect so the label's lines match the card's.
    editor->setGeometry(geometry(option.rect, index).text);
}
