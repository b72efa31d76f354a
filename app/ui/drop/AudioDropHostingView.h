#pragma once

#include <QWidget>

class AudioDropHandler;

// Hosts a view and makes all of it one drop surface: drags over the view or any widget inside it,
// also one that takes drops of its own (a text field), go to `drop()`.
class AudioDropHostingView : public QWidget {
    Q_OBJECT

public:
    // Takes `rootView`, which fills this view.
    explicit AudioDropHostingView(QWidget* rootView, QWidget* parent = nullptr);
    ~AudioDropHostingView() override;

    // The owner names it and sets its callbacks.
    AudioDropHandler& drop() const { return *m_drop; }
    QWidget* rootView() const { return m_rootView; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleDragEvent(QEvent* event);
    void watch(QWidget* widget);

    AudioDropHandler* m_drop;
    QWidget* m_rootView;
};
