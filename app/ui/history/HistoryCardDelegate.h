#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QRect>
#include <QStyledItemDelegate>
#include <QUuid>

class QAbstractItemView;

// Paints one history entry as a card: its text, then the timestamp, the source file's name
// (elided in the middle) and the Copy and Delete buttons. Only the cards in sight are painted,
// and each entry's height is measured once per width, so a thousand entries scroll and filter
// smoothly. The text is selectable: the view puts a selectable label over the card under the
// pointer (the delegate's editor, which never writes anything back).
class HistoryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 20;
    static constexpr int outerPadding = 20; // above the first card and below the last
    static constexpr int inset = 14;
    static constexpr int spacing = 8;
    static constexpr int radius = 16;
    static constexpr qreal textSize = 15;
    static constexpr qreal captionSize = 11;
    static constexpr int buttonSize = 22;

    enum class Part { none, text, copy, remove };

    // Where a card's parts lie within the item's rectangle.
    struct Geometry {
        QRect card;
        QRect text;
        QRect timestamp;
        QRect fileLabel;
        QRect copyButton;
        QRect deleteButton;
        Part partAt(const QPoint& point) const;
    };

    explicit HistoryCardDelegate(QAbstractItemView& view, QObject* parent = nullptr);

    Geometry geometry(const QRect& itemRect, const QModelIndex& index) const;
    // The file name as the card shows it in `width` pixels: its beginning and end kept.
    QString elidedFileName(const QString& name, int width) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card whose text the selectable label covers now.
    QModelIndex selectableIndex() const { return m_selectable; }
    // Puts the selectable label over this card's text (and takes it from the one before).
    void makeSelectable(const QModelIndex& index);
    // The pointer moved over the list (item views pass no moves to delegates): highlights the
    // button under it and makes the card's text selectable when it is over the text.
    void pointerMoved(const QModelIndex& index, const QRect& itemRect, const QPoint& position);
    // The pointer left the list.
    void clearHover();
    // Forget measured heights (the font or language changed).
    void invalidateSizes();

signals:
    void copyRequested(const QModelIndex& index);
    void deleteRequested(const QModelIndex& index);

private:
    QFont textFont() const;
    QFont captionFont() const;
    int textWidth(int itemWidth) const;
    int textHeight(const QString& text, int width) const;
    int captionHeight() const;

    QAbstractItemView& m_view;
    mutable QHash<QUuid, int> m_heights;
    mutable int m_measuredWidth = -1;
    QPersistentModelIndex m_hovered;
    Part m_hoveredPart = Part::none;
    Part m_pressedPart = Part::none;
    QPersistentModelIndex m_selectable;
};
