// Ostrelmix: joins a left and a right picture into one.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QString::fromUtf8("新規ﾌｧｲﾙ - Ostrel合成"));
    frame.resize(1024, 740);
    frame.show();
    return app.exec();
}
