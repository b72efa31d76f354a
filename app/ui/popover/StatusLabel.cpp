/*
 * Draws the popover's status text from the app state, wrapping it onto at most two centred lines
 * and eliding whatever is left over. Four app-state signals and language changes all end in
 * refresh, which updates the accessible name, has the layout ask for the height again, and
 * repaints. text picks the wording from the status kind, with idle fallbacks. lines breaks that
 * text for a width. heightForWidth and paintEvent both call lines, so the height measured and the
 * lines drawn always agree.
 */
#include "app/ui/popover/StatusLabel.h"

#include "app/core/AppState.h"
#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

using Kind = AppState::AppStatus::Kind;
constexpr int maxLines = 2;

} // namespace

StatusLabel::StatusLabel(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setFont(Appearance::font(font(), PopoverStyle::captionSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&m_appState, &AppState::statusChanged, this, &StatusLabel::refresh);
    connect(&m_appState, &AppState::fileNoteChanged, this, &StatusLabel::refresh);
    connect(&m_appState, &AppState::lastTranscriptChanged, this, &StatusLabel::refresh);
    connect(&m_appState, &AppState::shortcutNoticeChanged, this, &StatusLabel::refresh);
    refresh();
}

QString StatusLabel::text() const
{
    const AppState::AppStatus status = m_appState.status();
    // Recording, transcribing and error return at once. Only idle falls through to the note,
    // transcript and notice checks below.
    switch (status.kind) {
    case Kind::recording:
        return tr("Listening…");
    case Kind::transcribing:
        return tr("Transcribing…");
    case Kind::error:
        return status.message;
    case Kind::idle:
        break;
    }
    // A file note outranks the "Done" shown after a transcript.
    if (const auto note = m_appState.fileNote())
        return *note;
    if (!m_appState.lastTranscript().isEmpty())
        return tr("Done");
    // Before the first dictation, a shortcut that does not work says so and how to get round it.
    return m_appState.shortcutNotice().value_or(tr("Tap to start"));
}

QColor StatusLabel::textColor() const
{
    const Kind kind = m_appState.status().kind;
    if (kind == Kind::recording || kind == Kind::error)
        return Appearance::recordingRed();
    return PopoverStyle::secondary(palette());
}

void StatusLabel::refresh()
{
    setAccessibleName(text());
    // The number of lines can change with the text, and heightForWidth with it, so the layout must
    // ask for the height again.
    updateGeometry();
    update();
}

QStringList StatusLabel::lines(int width) const
{
    const QString full = text();
    QStringList result;
    if (width <= 0)
        return result;
    QTextLayout layout(full, font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // With maxLines at 2, the first line is kept as laid out. When the second line is created,
    // result already holds one entry, so all the remaining text is simplified onto it and elided
    // to the width. A third line is never created.
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (result.size() == maxLines - 1) {
            // The last line takes the rest of the text, elided.
            const QString rest = full.mid(line.textStart()).simplified();
            result << QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        result << full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
}

int StatusLabel::heightForWidth(int width) const
{
    // Empty text still counts as one line, and the height never drops below 24 pixels.
    const int count = std::max<int>(1, int(lines(width).size()));
    return std::max(24, count * QFontMetrics(font()).lineSpacing());
}

QSize StatusLabel::sizeHint() const
{
    // Before the widget has a width, the height is measured as if it were 300 pixels wide.
    return {200, heightForWidth(width() > 0 ? width() : 300)};
}

void StatusLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(textColor());
    const QStringList text = lines(width());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    // Centres the block of lines vertically: two lines of 17 pixels in a 40-pixel-high widget
    // start at y = (40 − 34) / 2 = 3.
    int y = (height() - int(text.size()) * lineHeight) / 2;
    for (const QString& line : text) {
        painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void StatusLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
