// A window with a line edit that writes its text to the file named on the command line, so a
// desktop test can read back what was pasted into it. A second file, when named, gets a line each
// time the window loses the keyboard focus (a pill that takes it would show there).
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mvx-test-lineedit"));
    const QString path = QApplication::arguments().value(1);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Line edit"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [path](const QString& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    });
    if (const QString focusLog = QApplication::arguments().value(2); !focusLog.isEmpty()) {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &window, [focusLog](QWindow* focused) {
            QFile file(focusLog);
            if (focused == nullptr && file.open(QIODevice::Append))
                file.write("focus lost\n");
        });
    }
    window.resize(400, 80);
    window.show();
    window.activateWindow();
    edit->setFocus();
    return app.exec();
}
