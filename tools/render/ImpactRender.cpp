#include "ImpactRender.h"

#include "SampleHistory.h"
#include "ScratchHome.h"

#include "app/history/TranscriptionHistory.h"
#include "app/ui/Appearance.h"
#include "app/ui/WidgetPicture.h"
#include "app/ui/impact/ImpactView.h"
#include "app/ui/main/MainWindowController.h"
#include "kit/store/InterfaceLanguage.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>

#include <cstdio>

namespace {

int render(const RenderCommandLine::Impact& options, const ScratchHome& scratch)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(options.dark ? Appearance::darkPalette() : QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    const QString historyPath = scratch.filePath(QStringLiteral("history.json"));
    if (!SampleHistory::write(historyPath)) {
        std::fputs("meravox: could not write the sample history\n", stderr);
        return 1;
    }
    TranscriptionHistory history(historyPath);
    ImpactView view(history);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // The picture holds the whole page: nothing to scroll.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(ImpactRender::pageWidth, MainWindowController::defaultHeight);
    view.show();
    // The whole page in one picture: as tall as its content at this width.
    QWidget* page = view.widget();
    const int height
        = page->hasHeightForWidth() ? page->heightForWidth(ImpactRender::pageWidth) : page->sizeHint().height();
    view.resize(ImpactRender::pageWidth, std::max(height, 200));

    const QString path
        = options.path.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("mvx-impact.png")) : options.path;
    return WidgetPicture::write(view, path, view.palette().color(QPalette::Window)) ? 0 : 1;
}

} // namespace

namespace ImpactRender {

int run(int argc, char* argv[], const RenderCommandLine::Impact& options)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The history of this run lives in the scratch home; the settings (the interface language)
    // are a copy of the user's.
    const ScratchHome scratch(ScratchHome::Settings::usersCopy);
    if (!scratch.isValid()) {
        std::fputs("meravox: could not create a temporary folder\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    return render(options, scratch);
}

} // namespace ImpactRender
