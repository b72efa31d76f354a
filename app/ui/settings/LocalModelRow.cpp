/*
 * Shows one status line for the on-device English model, with an optional action button beside it.
 * State flows one way: modelState maps LocalEnglishReadiness, and in some cases its transcriber's
 * asset status, to a ModelState, and display turns that into label text and a button caption.
 * refresh runs at construction, on each readiness stateChanged, on a language change, and on both
 * sides of prepare. While prepare's await is pending, the row shows the checking state.
 */
#include "app/ui/settings/LocalModelRow.h"

#include "app/core/LocalEnglishReadiness.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/english/ModelInstallError.h"
#include "app/ui/Appearance.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

LocalModelRow::LocalModelRow(LocalEnglishReadiness& readiness, QWidget* parent)
    : QWidget(parent)
    , m_readiness(readiness)
{
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setFont(Appearance::font(font(), 12));
    m_action = new QPushButton(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    // The action button only appears as "Check again" or "Retry", and both lead to a fresh
    // preparation.
    connect(m_action, &QPushButton::clicked, this, &LocalModelRow::prepare);
    connect(&readiness, &LocalEnglishReadiness::stateChanged, this, &LocalModelRow::refresh);
    // Fills the row at once rather than waiting for the first stateChanged.
    refresh();
}

LocalModelRow::ModelState LocalModelRow::modelState(const LocalEnglishReadiness& readiness)
{
    using Kind = LocalEnglishState::Kind;
    // A lambda, so the asset status is only queried in the unknown and failed cases that need it.
    const auto assets = [&] { return readiness.transcriber().assetStatus(); };
    const LocalEnglishState state = readiness.state();
    switch (state.kind) {
    // Before any preparation has run, installed assets already show "Ready" and supported but
    // absent ones show the install hint.
    case Kind::unknown:
        switch (assets()) {
        case LocalEnglishTranscriber::AssetStatus::unsupported:
            return {ModelState::Kind::unavailable, {}};
        case LocalEnglishTranscriber::AssetStatus::supported:
            return {ModelState::Kind::notInstalled, {}};
        case LocalEnglishTranscriber::AssetStatus::installed:
            return {ModelState::Kind::installed, {}};
        }
        // Reached only if assetStatus returns none of the three listed values; it then falls
        // through to unavailable below.
        break;
    case Kind::unsupported:
        return {ModelState::Kind::unavailable, {}};
    case Kind::preparing:
        return {ModelState::Kind::checking, {}};
    case Kind::ready:
        return {ModelState::Kind::installed, {}};
    case Kind::failed:
        // The model is missing: installing the package is the way forward, not a retry.
        if (assets() == LocalEnglishTranscriber::AssetStatus::supported)
            return {ModelState::Kind::notInstalled, {}};
        return {ModelState::Kind::failed, state.reason};
    }
    return {ModelState::Kind::unavailable, {}};
}

QString LocalModelRow::text() const
{
    return m_text->text();
}

void LocalModelRow::refresh()
{
    // m_preparing overrides the readiness, so a stateChanged that arrives mid-preparation still
    // shows "Checking…".
    display(m_preparing ? ModelState {ModelState::Kind::checking, {}} : modelState(m_readiness));
}

void LocalModelRow::prepare()
{
    m_preparing = true;
    refresh();
    // Joins a preparation that is already running rather than starting a second one.
    [](QPointer<LocalModelRow> row, LocalEnglishReadiness& readiness) -> QCoro::Task<> {
        co_await readiness.ensure();
        if (!row)
            co_return;
        row->m_preparing = false;
        row->refresh();
    }(this, m_readiness);
}

void LocalModelRow::display(const ModelState& state)
{
    // Stored so that state() reports exactly what is displayed.
    m_state = state;
    using Kind = ModelState::Kind;
    QString text;
    QString action;
    switch (state.kind) {
    case Kind::checking:
        text = tr("Checking…");
        break;
    case Kind::unavailable:
        text = tr("On-device English isn't available on this computer. Use \"Amharic + English\" instead.");
        break;
    case Kind::notInstalled:
        text = ModelInstallError {ModelInstallError::Kind::notInstalled}.description();
        action = tr("Check again");
        break;
    case Kind::installed:
        text = tr("Ready — English runs on this computer.");
        break;
    case Kind::failed:
        text = state.text;
        action = tr("Retry");
        break;
    }
    m_text->setText(text);
    m_action->setText(action);
    // Checking, unavailable and installed leave the caption empty, so the button is hidden for
    // them.
    m_action->setVisible(!action.isEmpty());
}

void LocalModelRow::changeEvent(QEvent* event)
{
    // The texts come from tr(), so the row rebuilds them in the new language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
