// A window with a line edit that writes its text to the file named on the command line, so a
// desktop test can read back what was pasted into it.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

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
    window.resize(400, 80);
    window.show();
    window.activateWindow();
    edit->setFocus();
    return app.exec();
}
