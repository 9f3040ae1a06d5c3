// The start-up baseline: the least a Qt Widgets program must do to show a
// window of Notara's size with a staff and a keyboard on it.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int WhiteKeys = 36;
constexpr int WhiteWidth = 32;
constexpr int WhiteHeight = 132;
constexpr int BlackWidth = 26;
constexpr int BlackHeight = 79;
constexpr int KeyTop = 330;

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf4, 0xef, 0xe6));

        p.setPen(QPen(Qt::black, 1));
        for (int line = 0; line < 5; ++line)
            p.drawLine(40, 80 + line * 14, width() - 40, 80 + line * 14);

        p.setBrush(Qt::white);
        p.setPen(QColor(0x80, 0x80, 0x80));
        for (int key = 0; key < WhiteKeys; ++key)
            p.drawRect(key * WhiteWidth, KeyTop, WhiteWidth - 1, WhiteHeight - 1);

        // From C: a black key follows C, D, F, G and A; 5 octaves give 25.
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        for (int key = 0; key < WhiteKeys - 1; ++key) {
            const int step = key % 7;
            if (step == 2 || step == 6)
                continue;
            p.drawRect((key + 1) * WhiteWidth - BlackWidth / 2, KeyTop, BlackWidth, BlackHeight);
        }
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(1152, 509);
    window.move(64, 235);
    window.show();
    return app.exec();
}
