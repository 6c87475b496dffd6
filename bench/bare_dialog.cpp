// The yardstick for the wizard's start-up: the least a Qt program with the welcome page's look
// costs, a dialog with a title, a 400 x 230 picture frame and three buttons, and nothing behind
// it. tools/measure-startup-vs-bare.sh starts it and the wizard in turns.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Bare dialog");
    auto* picture = new QLabel(&dialog);
    picture->setFixedSize(400, 230);
    picture->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const char* text : {"< Back", "Next >", "Cancel"})
        buttons->addWidget(new QPushButton(text));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(picture);
    layout->addLayout(buttons);
    dialog.show();
    return application.exec();
}
