/*
 * Records a new dictation chord by grabbing the keyboard on its button and filtering that button's
 * key events. A click or startRecording() begins a capture and clears the old error. Modifier
 * presses and releases only update m_heldModifiers for the button text. The first other key ends
 * recording and is validated, and if it differs from the shown chord it is announced with
 * shortcutChanged(). The watched setting feeds m_chord through refresh(), and refuse() rolls back
 * to the chord shown before the last announcement.
 */
#include "app/ui/shortcut/ShortcutRecorder.h"

#include "app/platform/GlobalShortcut.h"
#include "app/ui/Appearance.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SettingsNotifier.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lock keys count as well, so pressing Caps Lock while recording does not end the capture as a
// chord key.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The modifier a modifier key stands for. Key events of modifier keys carry the modifiers from
// before the key went down (X11) or after (elsewhere): the key itself says which one changes.
Qt::KeyboardModifiers modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

// Only these four flags survive into a chord; keypad and group-switch flags from the event are
// dropped.
constexpr Qt::KeyboardModifiers chordModifiers
    = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

} // namespace

ShortcutRecorder::ShortcutRecorder(QWidget* parent)
    : QWidget(parent)
{
    m_button = new QPushButton(this);
    m_button->setCheckable(false);
    m_button->setMinimumWidth(160);
    m_button->installEventFilter(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Appearance::recordingRed());
    m_message->setPalette(palette);
    m_message->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    layout->addWidget(m_message);

    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_recording)
            cancelRecording();
        else
            startRecording();
    });
    // The button follows the stored chord whenever that setting changes, whether the change comes
    // from here or elsewhere.
    SettingsNotifier::instance().watch(SharedStore::Key::shortcut, this, [this] { refresh(); });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // The active grab is taken on the button, so it has to be released before the button goes.
    if (m_recording)
        m_button->releaseKeyboard();
}

QString ShortcutRecorder::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void ShortcutRecorder::refresh()
{
    // Only the displayed chord changes. A refresh during recording keeps the recording prompt,
    // because retranslate() checks m_recording first.
    m_chord = GlobalShortcut::storedShortcut();
    retranslate();
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_heldModifiers = {};
    m_error.reset();
    m_message->hide();
    // A later FocusOut on the button cancels the capture through the event filter.
    m_button->setFocus(Qt::OtherFocusReason);
    // The current chord and the window manager's bindings are passive grabs: an active keyboard
    // grab of ours keeps them from firing, so every chord reaches this button.
    m_button->grabKeyboard();
    retranslate();
    emit recordingChanged(true);
}

void ShortcutRecorder::cancelRecording()
{
    if (!m_recording)
        return;
    finishRecording();
}

void ShortcutRecorder::finishRecording()
{
    m_recording = false;
    m_heldModifiers = {};
    m_button->releaseKeyboard();
    retranslate();
    emit recordingChanged(false);
}

void ShortcutRecorder::keyPressed(const QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & chordModifiers;
    // Escape with any modifier, such as Ctrl+Escape, is treated as a chord and validated.
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        cancelRecording();
        return;
    }
    // A modifier press keeps recording going. For example, with Shift held, pressing Ctrl gives
    // Shift|Ctrl whether or not the event already includes Ctrl. An unknown key or key 0 is
    // handled the same way.
    if (isModifierKey(key) || key == Qt::Key_unknown || key == 0) {
        m_heldModifiers = modifiers | modifierOf(key);
        retranslate();
        return;
    }
    // Shift+Tab arrives as Backtab; the key on the keyboard is Tab.
    const Qt::Key chordKey = key == Qt::Key_Backtab ? Qt::Key_Tab : static_cast<Qt::Key>(key);
    const QKeySequence chord(QKeyCombination(modifiers, chordKey));
    // Recording ends and the grab is released before validation, so an invalid chord also leaves
    // the recorder idle with its message shown.
    finishRecording();
    if (auto valid = GlobalShortcut::validate(chord); !valid) {
        showMessage(valid.error().description());
        // Stored so that a language change can render the message again.
        m_error = valid.error();
        return;
    }
    accept(chord);
}

void ShortcutRecorder::accept(const QKeySequence& chord)
{
    // Recording the chord already shown announces nothing and leaves m_previousChord as it was.
    if (chord == m_chord)
        return;
    m_previousChord = m_chord;
    m_chord = chord;
    retranslate();
    emit shortcutChanged(chord);
}

void ShortcutRecorder::refuse(const ShortcutError& error)
{
    // Only a chord this recorder announced is taken back; a refusal of anything else leaves it.
    if (!m_previousChord.isEmpty())
        m_chord = m_previousChord;
    // Cleared so that a second refusal cannot roll back twice.
    m_previousChord = {};
    m_error = error;
    showMessage(error.description());
    retranslate();
}

void ShortcutRecorder::showMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // Other watched objects, and the button when not recording, get default handling.
    if (watched != m_button || !m_recording)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key is the chord being recorded, none is an application shortcut.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // Taken here, before QWidget::event moves the focus on Tab or the button clicks on Space.
        keyPressed(static_cast<const QKeyEvent&>(*event));
        return true;
    case QEvent::KeyRelease: {
        const auto& release = static_cast<const QKeyEvent&>(*event);
        if (isModifierKey(release.key())) {
            // The released key's modifier is removed explicitly. For example, releasing Ctrl while
            // Ctrl+Shift is reported leaves Shift, whether the platform reports the state from
            // before or after the release.
            m_heldModifiers = release.modifiers() & chordModifiers & ~modifierOf(release.key());
            retranslate();
        }
        return true;
    }
    case QEvent::FocusOut:
        cancelRecording();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ShortcutRecorder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (m_error)
            showMessage(m_error->description());
    }
    QWidget::changeEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    // A hidden recorder cannot see keys, so the capture and its keyboard grab end with it.
    cancelRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::retranslate()
{
    if (!m_recording) {
        m_button->setText(m_chord.toString(QKeySequence::NativeText));
        m_button->setToolTip(tr("Click and press the new shortcut."));
        return;
    }
    if (m_heldModifiers == Qt::NoModifier) {
        m_button->setText(tr("Press a shortcut…"));
        return;
    }
    // The modifiers held so far, as the chord will read: "Ctrl+Alt+…".
    QString held = QKeySequence(QKeyCombination(m_heldModifiers, Qt::Key_A)).toString(QKeySequence::NativeText);
    held.chop(1);
    m_button->setText(held + QStringLiteral("…"));
}
