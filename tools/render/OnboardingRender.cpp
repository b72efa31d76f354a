/*
 * Draws one onboarding page into a PNG without a display and exits. run picks the offscreen
 * platform unless one is already set, makes a scratch home with fresh settings, and then builds
 * the QApplication. render then applies the Fusion style and palette and refreshes the interface
 * language. It builds the onboarding controller with fixed answers in place of the desktop checks,
 * shows the requested page off screen and saves a picture of it. The exit status is 0 only when
 * the picture is written.
 */
#include "OnboardingRender.h"

#include "ScratchHome.h"

#include "app/ui/Appearance.h"
#include "app/ui/WidgetPicture.h"
#include "app/ui/onboarding/OnboardingWindowController.h"
#include "kit/store/InterfaceLanguage.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>

#include <cstdio>

namespace {

// The scratch home is the caller's: setup reads and writes settings only there.
int render(const RenderCommandLine::Onboarding& options, const ScratchHome& /*scratch*/)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The dark palette on request; otherwise the Fusion style's standard palette.
    QApplication::setPalette(options.dark ? Appearance::darkPalette() : QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    // Fixed answers in place of the desktop checks: a microphone is always reported present,
    // typing is never allowed, and asking for consent does nothing. The picture therefore does not
    // depend on the machine it runs on.
    OnboardingView::Desktop desktop;
    desktop.microphonePresent = [] { return true; };
    desktop.typingAllowed = [] { return false; };
    desktop.askTypingConsent = [] {};
    OnboardingWindowController controller(std::move(desktop));
    QWidget& window = controller.window();
    window.setAttribute(Qt::WA_DontShowOnScreen);
    // Set before setPage, so the switch to the requested page already happens with motion reduced.
    controller.view().setReduceMotion(true);
    // The numeric page from the command line is cast directly to OnboardingPage.
    controller.view().setPage(static_cast<OnboardingPage>(options.page));
    window.show();

    const QString path
        = options.path.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("mvx-onboarding.png")) : options.path;
    // With no path given, the PNG goes to mvx-onboarding.png in the temporary folder.
    return WidgetPicture::write(window, path) ? 0 : 1;
}

} // namespace

namespace OnboardingRender {

int run(int argc, char* argv[], const RenderCommandLine::Onboarding& options)
{
    // Only when QT_QPA_PLATFORM is unset, so a platform the caller sets in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fresh settings, not a copy of the user's, so the page reads and writes only this scratch
    // home's settings.
    const ScratchHome scratch(ScratchHome::Settings::fresh);
    if (!scratch.isValid()) {
        std::fputs("meravox: could not create a temporary folder\n", stderr);
        return 1;
    }
    // Constructed after the scratch home, so it is destroyed before the scratch home is.
    QApplication app(argc, argv);
    return render(options, scratch);
}

} // namespace OnboardingRender
