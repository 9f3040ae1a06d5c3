#include "app/AboutDialog.h"

#include "core/Fonts.h"

#include "core/Error.h"
#include "app/Links.h"
#include "drill/PictureBox.h"
#include "core/ProductSettings.h"
#include "core/Resources.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <initializer_list>

namespace notara::app {

namespace {

const QSize DesignedOuterSize(451, 216);
const QPoint DesignedPlace(478, 376);

QStringList dialogFamilies()
{
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
}

// A label that reports a left click (press and release on it) and keeps the
// size it was given.
class LinkLabel final : public QLabel {
public:
    LinkLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click = m_pressed && event->button() == Qt::LeftButton
            && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (click && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
    bool m_pressed = false;
};

QLabel* placeLabel(QLabel* label, const char* name, const QRect& geometry, const QString& text, bool transparent)
{
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false);
    label->setAutoFillBackground(!transparent);
    return label;
}

// The product settings change from build to build, and the fonts from machine
// to machine: a label grows to hold its text rather than clip it.
void holdText(QLabel* label)
{
    const int frame = label->width() - label->contentsRect().width();
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + frame;
    if (needed > label->width())
        label->resize(needed, label->height());
}

// Labels side by side on one line: one that grew pushes the next along
// rather than hide it.
void keepApart(std::initializer_list<QLabel*> row)
{
    constexpr int Gap = 7;
    const QLabel* previous = nullptr;
    for (QLabel* label : row) {
        if (previous && label->x() < previous->geometry().right() + 1 + Gap)
            label->move(previous->geometry().right() + 1 + Gap, label->y());
        previous = label;
    }
}

void makeLinkLook(QLabel* label)
{
    label->setCursor(Qt::PointingHandCursor);
    // Qt's link colour stands in for the system's hot-track colour.
    label->setForegroundRole(QPalette::Link);
}

} // namespace

AboutDialog::AboutDialog(LinkOpener& opener)
    : QDialog(nullptr)
    , m_opener(opener)
    , m_lastPlace(DesignedPlace)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    // A sizeable frame with the system menu and the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFont(fontOf(dialogFamilies(), 11));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    createControls();
    resize(DesignedOuterSize);
    move(DesignedPlace);
}

void AboutDialog::createControls()
{
    img1 = new drill::PictureBox(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(24, 16, 65, 65);
    try {
        img1->setPicture(loadImageResource(QStringLiteral("UI"), QStringLiteral("LOGO")));
    } catch (const Error&) {
        // Without the logo the window still says what it has to say.
    }

    lbl1 = placeLabel(new QLabel(this), "lbl1", {128, 16, 241, 25}, QStringLiteral("NotaraV1.0"), true);
    lbl1->setFont(fontOf({QStringLiteral("Adobe 黑体 Std R"), QStringLiteral("WenQuanYi Micro Hei")}, 20, true));

    lbl4 = placeLabel(new QLabel(this), "lbl4", {128, 48, 33, 13}, QString::fromUtf8(product::AuthorName), false);
    lbl5 = placeLabel(new QLabel(this), "lbl5", {176, 48, 97, 13}, QStringLiteral("2010年08月25日"), false);
    lbl6 = placeLabel(new QLabel(this), "lbl6", {280, 48, 73, 13}, QString::fromUtf8(product::AuthorContact), false);

    lbl2 = placeLabel(new LinkLabel(this, [this] { lbl2Click(); }), "lbl2", {128, 72, 249, 17}, makerCaption(), true);
    lbl2->setFont(fontOf({QStringLiteral("创艺繁仿宋"), QStringLiteral("Noto Serif CJK SC"),
                          QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")},
                         16, true, true));
    makeLinkLook(lbl2);

    lbl3 = placeLabel(new LinkLabel(this, [this] { lbl3Click(); }), "lbl3", {128, 104, 257, 13},
                      QStringLiteral("本产品由Kelvara手卷钢琴定制"), true);
    lbl3->setFont(fontOf(dialogFamilies(), 11, false, true));
    makeLinkLook(lbl3);

    for (QLabel* label : {lbl1, lbl4, lbl5, lbl6, lbl2, lbl3})
        holdText(label);
    keepApart({lbl4, lbl5, lbl6});

    btn1 = new QPushButton(QStringLiteral("确定"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(184, 136, 75, 25);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    btn1->setFocus();
}

void AboutDialog::btn1Click() { close(); }

void AboutDialog::lbl2Click() { m_opener.open(makerAddress(lbl2->text())); }

void AboutDialog::lbl3Click() { m_opener.open(shopFrontAddress()); }

void AboutDialog::placeForShowing() { move(m_lastPlace); }

void AboutDialog::done(int result)
{
    m_lastPlace = pos();
    QDialog::done(result);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // The designed size includes the frame; where the frame is known by now
    // the client gives way to it. Only once, so a size the user chose stays.
    if (!m_outerSizeSet) {
        m_outerSizeSet = true;
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (!frame.isNull())
            resize(DesignedOuterSize.shrunkBy(frame));
    }
    QDialog::showEvent(event);
}

void openAboutModally(std::unique_ptr<AboutDialog>& instance, LinkOpener& opener)
{
    if (!instance)
        instance = std::make_unique<AboutDialog>(opener);
    instance->placeForShowing();
    instance->exec();
}

} // namespace notara::app
