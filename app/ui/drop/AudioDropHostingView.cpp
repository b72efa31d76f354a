/*
 * Wraps a root view in a zero-margin layout and makes this widget the single drop target for
 * everything inside it. An event filter is installed on the root view and, recursively, on every
 * widget inside it, including ones added later. It refuses drag events at those widgets so that Qt
 * passes them up to this one. This widget's own drag handlers all go through handleDragEvent,
 * which forwards to the AudioDropHandler and turns its answer into accept or ignore on the Qt
 * event.
 */
#include "app/ui/drop/AudioDropHostingView.h"

#include "app/ui/drop/AudioDropHandler.h"

#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QVBoxLayout>

namespace {

void answer(QDropEvent* event, Qt::DropAction action)
{
    // An ignored event tells Qt the drag may not be dropped here; otherwise the handler's action,
    // copy, is set before accepting.
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

} // namespace

AudioDropHostingView::AudioDropHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , m_drop(new AudioDropHandler(this))
    , m_rootView(rootView)
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A null root view is allowed: the layout stays empty but this widget still takes drops.
    if (m_rootView != nullptr) {
        layout->addWidget(m_rootView);
        watch(m_rootView);
    }
}

AudioDropHostingView::~AudioDropHostingView() = default;

void AudioDropHostingView::dragEnterEvent(QDragEnterEvent* event)
{
    handleDragEvent(event);
}

void AudioDropHostingView::dragMoveEvent(QDragMoveEvent* event)
{
    handleDragEvent(event);
}

void AudioDropHostingView::dragLeaveEvent(QDragLeaveEvent* event)
{
    handleDragEvent(event);
}

void AudioDropHostingView::dropEvent(QDropEvent* event)
{
    handleDragEvent(event);
}

bool AudioDropHostingView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // A widget added inside a watched one gets the filter too, along with its own children.
        // Returning false lets the child event go on as usual.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watch(child);
        return false;
    }
    if (watched == this)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // A widget inside that takes drops itself (a text field) must not keep the drag: refused
        // there, Qt offers it to the parents, and this view takes it.
        event->ignore();
        return true;
    case QEvent::DragLeave:
        // The leave is stopped at the child so its own drag handler never sees it.
        return true;
    default:
        return false;
    }
}

void AudioDropHostingView::handleDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        answer(enter, m_drop->dragEntered(enter->mimeData()));
        break;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        answer(move, m_drop->dragUpdated(move->mimeData()));
        break;
    }
    case QEvent::DragLeave:
        // A leave counts as a drag that ended without a drop, so both the target flag and the end
        // are reported.
        m_drop->dragExited();
        m_drop->dragEnded();
        event->accept();
        break;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Copies only when performDrop found something usable; otherwise Qt is told the drop was
        // refused.
        answer(drop, m_drop->performDrop(drop->mimeData()) ? Qt::CopyAction : Qt::IgnoreAction);
        m_drop->dragEnded();
        break;
    }
    default:
        break;
    }
}

void AudioDropHostingView::watch(QWidget* widget)
{
    // Walks the whole subtree once; later additions arrive through ChildAdded in eventFilter.
    widget->installEventFilter(this);
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            watch(childWidget);
}
