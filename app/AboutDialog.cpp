#include "app/AboutDialog.h"

#include "core/Fonts.h"

#include "core/Error.h"
#include "app/Links.h"
#include "widgets/PictureBox.h"
#include "core/ProductSettings.h"
#include "core/Resources.h"

#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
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

// A label that opens its address on a left click (press and release on it),
// or from the keyboard once Tab has reached it (Space or Enter).
class LinkLabel final : public QLabel {
public:
    LinkLabel(QWidget* parent, std::function<void()> onClick)
        : QLabel(parent)
        , m_onClick(std::move(onClick))
    {
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
            if (m_onClick)
                m_onClick();
            return;
        }
        QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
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
    setObjectName(QStringLiteral("aboutDialog"));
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
    m_logo = new widgets::PictureBox(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setGeometry(24, 16, 65, 65);
    try {
        m_logo->setPicture(loadImageResource(QStringLiteral("UI"), QStringLiteral("LOGO")));
    } catch (const Error&) {
        // Without the logo the window still says what it has to say.
    }

    m_productName = placeLabel(new QLabel(this), "productName", {128, 16, 241, 25}, QStringLiteral("NotaraV1.0"), true);
    m_productName->setFont(fontOf({QStringLiteral("Adobe 黑体 Std R"), QStringLiteral("WenQuanYi Micro Hei")}, 20, true));

    m_author = placeLabel(new QLabel(this), "author", {128, 48, 33, 13}, QString::fromUtf8(product::AuthorName), false);
    m_date = placeLabel(new QLabel(this), "date", {176, 48, 97, 13}, tr("2010年08月25日"), false);
    m_contact =
        placeLabel(new QLabel(this), "contact", {280, 48, 73, 13}, QString::fromUtf8(product::AuthorContact), false);

    m_maker =
        placeLabel(new LinkLabel(this, [this] { onMakerClicked(); }), "maker", {128, 72, 249, 17}, makerCaption(), true);
    m_maker->setFont(fontOf({QStringLiteral("创艺繁仿宋"), QStringLiteral("Noto Serif CJK SC"),
                          QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")},
                         16, true, true));
    makeLinkLook(m_maker);

    m_shop = placeLabel(new LinkLabel(this, [this] { onShopClicked(); }), "shop", {128, 104, 257, 13},
                      tr("本产品由Kelvara手卷钢琴定制"), true);
    m_shop->setFont(fontOf(dialogFamilies(), 11, false, true));
    makeLinkLook(m_shop);

    for (QLabel* label : {m_productName, m_author, m_date, m_contact, m_maker, m_shop})
        holdText(label);
    keepApart({m_author, m_date, m_contact});

    m_okButton = new QPushButton(tr("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(184, 136, 75, 25);
    connect(m_okButton, &QPushButton::clicked, this, [this] { onOkClicked(); });
    m_okButton->setFocus();
}

void AboutDialog::onOkClicked() { close(); }

void AboutDialog::onMakerClicked() { m_opener.open(makerAddress(m_maker->text())); }

void AboutDialog::onShopClicked() { m_opener.open(shopFrontAddress()); }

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
