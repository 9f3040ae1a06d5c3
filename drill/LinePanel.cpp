/*
 * Lays out the line practice panel and fills its labels from the run. The panel only reads the run
 * and keeps a reference, so the run must outlive it. Nothing here listens for changes: after the
 * run or its settings change, refresh() must be called to rewrite the texts and repaint the staff.
 * setPractice() picks the wording and refreshes by itself.
 */
#include "drill/LinePanel.h"

#include "core/Fonts.h"
#include "drill/LineStaffView.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace notara::drill {

namespace {

constexpr int Top = 9;
constexpr int Height = 250;
// The panel covers the staff drawn in the window's picture, which would show
// faintly beside it; the counts keep the right 200 pixels.
constexpr int Left = 8;
constexpr int RightReserve = 200;
constexpr int Margin = 14;
constexpr int CaptionHeight = 22;
constexpr int ResultHeight = 26;

// The parent owns the label and deletes it, so the members holding these pointers need no cleanup.
QLabel* makeLabel(QWidget* parent, const char* name, Qt::Alignment alignment, int pixelSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = windowFont();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// Rounds to the nearest whole number, so 7 of 8 notes, 0.875, reads as 88.
int percent(double fraction)
{
    return int(std::lround(fraction * 100));
}

} // namespace

LinePanel::LinePanel(const LineRun& run, QWidget* parent)
    : QWidget(parent)
    , m_run(run)
{
    setObjectName(QStringLiteral("linePanel"));
    installLineAccessibility();
    m_staff = new LineStaffView(run, this);
    m_staff->setObjectName(QStringLiteral("lineStaff"));
    m_caption = makeLabel(this, "lineCaption", Qt::AlignLeft, 14, false);
    m_clock = makeLabel(this, "lineClock", Qt::AlignRight, 16, true);
    m_result = makeLabel(this, "lineResult", Qt::AlignLeft, 14, true);
    // Stays out of sight until its owner shows it.
    hide();
}

void LinePanel::place(int windowWidth)
{
    // A window 800 wide gives 592. Below 508 the width holds at 300, and the panel then reaches
    // into the space kept for the counts.
    setGeometry(Left, Top, std::max(300, windowWidth - RightReserve - Left), Height);
}

void LinePanel::resizeEvent(QResizeEvent*)
{
    const int w = width() - 2 * Margin;
    m_caption->setGeometry(Margin, 6, w * 2 / 3, CaptionHeight);
    // The clock takes what the caption leaves, not a third of its own, so integer division loses
    // no pixel: a width of 564 splits into 376 and 188.
    m_clock->setGeometry(Margin + w * 2 / 3, 6, w - w * 2 / 3, CaptionHeight);
    // At the height of 250 this leaves 190 pixels, from 28 to 218, where the result line begins.
    m_staff->setGeometry(6, 6 + CaptionHeight, width() - 12, height() - 12 - CaptionHeight - ResultHeight);
    m_result->setGeometry(Margin, height() - 6 - ResultHeight, w, ResultHeight);
}

void LinePanel::setPractice(LineMode mode)
{
    m_mode = mode;
    refresh();
}

void LinePanel::paintEvent(QPaintEvent*)
{
    // A sheet of paper over the window's picture.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xd6, 0xcf, 0xbf), 1));
    p.setBrush(QColor(0xff, 0xfe, 0xf9));
    // The half-pixel inset centres the one-pixel outline on whole pixels, keeping it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QString LinePanel::keyName(KeySignature key)
{
    const QString letter = key.tonicName().left(1);
    // The letter's place in CDEFGAB is its step number, so F asks for step 3. In F sharp major
    // that step is raised, which gives "升F大调".
    const int alter = key.alterationOf(QStringLiteral("CDEFGAB").indexOf(letter));
    if (alter > 0)
        return tr("升%1大调").arg(letter);
    if (alter < 0)
        return tr("降%1大调").arg(letter);
    return tr("%1大调").arg(letter);
}

QString LinePanel::captionText() const
{
    const bool running = m_run.isRunning();
    QStringList parts;
    parts << (m_mode == LineMode::MinuteTest ? tr("一分钟测试") : tr("读谱行"));
    // A running line names its own key, which may be a random one or differ from a setting changed
    // since. Idle, the setting is named instead.
    if (running)
        parts << keyName(m_run.line().key);
    else if (m_run.fixedKey())
        parts << keyName(*m_run.fixedKey());
    else
        parts << tr("每行换调");
    parts << tr("每行 %n 个音符", nullptr, m_run.length());
    if (m_run.readAhead() > 0)
        parts << tr("提前读 %n 个音符", nullptr, m_run.readAhead());
    return parts.join(QStringLiteral(" · "));
}

QString LinePanel::resultText() const
{
    if (m_mode == LineMode::MinuteTest) {
        // A test stopped early has no result, so it falls to the prompt below. While a test runs,
        // the last line's result is shown instead.
        if (const auto test = m_run.testResult(); test && !m_run.isRunning()) {
            return tr("一分钟测试：每分钟 %1 个音符，正确率 %2%").arg(test->score()).arg(percent(test->accuracy()));
        }
        if (!m_run.isRunning())
            return tr("按“开始练习”开始一分钟测试：按顺序弹出每个音符。");
    }
    // Eight notes in 12000 ms with seven right first time read as 40 a minute and 88%.
    if (const auto last = m_run.lastResult())
        return tr("上一行：每分钟 %1 个音符，正确率 %2%")
            .arg(int(std::lround(last->notesPerMinute())))
            .arg(percent(last->accuracy()));
    if (!m_run.isRunning())
        return tr("按“开始练习”，然后按顺序弹出这一行的音符。");
    return {};
}

void LinePanel::refresh()
{
    // Set on every refresh, though the view uses it only outside a session. With no fixed key the
    // default signature stands in.
    m_staff->setIdleStaff(m_run.fixedKey().value_or(KeySignature()), staffFor(m_run.chapter()));
    m_caption->setText(captionText());
    if (m_run.isRunning() && m_run.mode() == LineMode::MinuteTest) {
        // Rounds up, so 59001 ms reads as 60 and the last millisecond still as 1; 0 appears only
        // when the minute is spent.
        const int seconds = int((m_run.testMsLeft() + 999) / 1000);
        m_clock->setText(tr("还剩 %1 秒").arg(seconds));
    } else {
        m_clock->clear();
    }
    m_result->setText(resultText());
    m_staff->update();
}

} // namespace notara::drill
