/*
 * Builds the progress dialog and fills it from the history file. The constructor lays out the
 * widgets and ends with refresh(), which turns the two filter lists into a HistoryFilter, runs the
 * queries and hands the results to the summary line, heat map, weakest notes and charts. Changing
 * either filter runs refresh() again, while switching the heat map's measure only redraws it. The
 * best test scores follow the chapter but not the period. Exporting applies the filters as they
 * stand at that moment.
 */
#include "progress/ProgressWindow.h"

#include "core/SharpPictures.h"
#include "drill/NotePictures.h"
#include "progress/KeyboardHeatMap.h"
#include "progress/Median.h"
#include "progress/NoteName.h"
#include "progress/ChartViews.h"
#include "progress/WeakNoteWeights.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <exception>

namespace notara::progress {

namespace {

// The group title in the constructor spells out ten in words, so the two must change together.
constexpr int WeakestCount = 10;
// In device-independent pixels; showWeakestNotes() multiplies it by the screen's pixel ratio when
// it scales the image.
constexpr int PictureSide = 96;

// Gives a null image both for a note without a picture and for one whose drawing fails to load;
// showWeakestNotes() then writes the note's name in its place.
QImage notePicture(const std::optional<drill::NotePicture>& picture)
{
    if (!picture)
        return {};
    try {
        return drill::loadNotePicture(drill::pictureResourceName(*picture));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// The order matters: buildFilters() makes the lists that filter() reads, and refresh() writes to
// the labels, heat map and grid without testing them, so it can run only once they all exist.
ProgressWindow::ProgressWindow(const QString& historyPath, ChartViews* charts, QWidget* parent)
    : QDialog(parent)
    , m_queries(std::make_unique<HistoryQueries>(historyPath))
    , m_chooseExportFile([](QWidget* owner) {
        // The dialog returns an empty string when cancelled, which exportAnswers() takes as the
        // sign to do nothing.
        return QFileDialog::getSaveFileName(owner, tr("导出回答记录"),
                                            QDir::home().filePath(QStringLiteral("notara-answers.csv")),
                                            tr("CSV 文件 (*.csv)"));
    })
{
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(tr("学习进度"));

    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    buildFilters(filters);
    layout->addLayout(filters);

    m_overview = new QLabel(this);
    m_overview->setObjectName(QStringLiteral("overview"));
    QFont big = m_overview->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    m_overview->setFont(big);
    layout->addWidget(m_overview);

    // The number in the title comes from the query class's own constant, so the caption follows if
    // that limit changes.
    auto* keys = new QGroupBox(tr("各音掌握情况（每个音最近 %1 次回答）").arg(HistoryQueries::RecentAnswersPerNote), this);
    auto* keysLayout = new QVBoxLayout(keys);
    auto* measureRow = new QHBoxLayout;
    m_measure = new QButtonGroup(this);
    auto* byAccuracy = new QRadioButton(tr("按正确率"), keys);
    auto* byTime = new QRadioButton(tr("按答题用时"), keys);
    byAccuracy->setObjectName(QStringLiteral("byAccuracy"));
    byTime->setObjectName(QStringLiteral("byTime"));
    byAccuracy->setChecked(true);
    // Each button's id is its Measure value, which lets the idClicked handler below cast the id
    // straight back.
    m_measure->addButton(byAccuracy, int(KeyboardHeatMap::Measure::Accuracy));
    m_measure->addButton(byTime, int(KeyboardHeatMap::Measure::AnswerTime));
    measureRow->addWidget(byAccuracy);
    measureRow->addWidget(byTime);
    measureRow->addStretch();
    keysLayout->addLayout(measureRow);
    m_heatMap = new KeyboardHeatMap(keys);
    m_heatMap->setObjectName(QStringLiteral("heatMap"));
    keysLayout->addWidget(m_heatMap);
    layout->addWidget(keys);
    // Needs no query: the heat map got its figures from the last refresh(), and only the way they
    // are shown changes.
    connect(m_measure, &QButtonGroup::idClicked, this,
            [this](int id) { m_heatMap->setMeasure(KeyboardHeatMap::Measure(id)); });

    auto* weakest = new QGroupBox(tr("最弱的十个音"), this);
    weakest->setObjectName(QStringLiteral("weakest"));
    m_weakest = new QGridLayout(weakest);
    m_weakest->setHorizontalSpacing(6);
    layout->addWidget(weakest);

    auto* chartRow = new QHBoxLayout;
    auto* runs = new QGroupBox(tr("每次练习的得分与用时"), this);
    auto* runsLayout = new QVBoxLayout(runs);
    // The chart arrives as an interface, so its widget is reached through widget(). Without a
    // ChartViews the pointer stays null, the group box stays empty and refresh() skips the chart.
    m_chart = charts ? charts->runsChart(runs) : nullptr;
    if (m_chart) {
        m_chart->widget()->setObjectName(QStringLiteral("chart"));
        runsLayout->addWidget(m_chart->widget());
    }
    chartRow->addWidget(runs, 1);

    auto* reading = new QGroupBox(tr("一分钟测试与读谱行（每分钟音符数）"), this);
    auto* readingLayout = new QVBoxLayout(reading);
    m_best = new QLabel(reading);
    m_best->setObjectName(QStringLiteral("bestTestScore"));
    m_best->setWordWrap(true);
    readingLayout->addWidget(m_best);
    m_readingChart = charts ? charts->readingChart(reading) : nullptr;
    if (m_readingChart) {
        m_readingChart->widget()->setObjectName(QStringLiteral("readingChart"));
        readingLayout->addWidget(m_readingChart->widget(), 1);
    }
    chartRow->addWidget(reading, 1);
    layout->addLayout(chartRow, 1);

    resize(1100, 760);
    // Fills the window for the default filters, since the filter signals fire only on a later
    // change.
    refresh();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::buildFilters(QHBoxLayout* row)
{
    m_chapter = new QComboBox(this);
    m_chapter->setObjectName(QStringLiteral("chapterFilter"));
    using drill::Chapter;
    // Every chapter but the first item, which filters by none.
    m_chapter->addItem(tr("全部章节"));
    // QT_TR_NOOP only marks the captions for the translation tools; tr() in the loop looks them up
    // at run time.
    const std::pair<const char*, Chapter> chapters[] = {
        {QT_TR_NOOP("全部谱号"), Chapter::AllNotes},
        {QT_TR_NOOP("低音谱号练习"), Chapter::BassNaturals},
        {QT_TR_NOOP("高音谱号练习"), Chapter::TrebleNaturals},
        {QT_TR_NOOP("高音+低音"), Chapter::BothNaturals},
        {QT_TR_NOOP("高音+变调"), Chapter::TrebleWithAccidentals},
        {QT_TR_NOOP("低音+变调"), Chapter::BassWithAccidentals},
        {QT_TR_NOOP("大字组练习"), Chapter::GreatOctave},
        {QT_TR_NOOP("小字组练习"), Chapter::SmallOctave},
        {QT_TR_NOOP("小字一组"), Chapter::OneLineOctave},
        {QT_TR_NOOP("小字二组"), Chapter::TwoLineOctave},
        {QT_TR_NOOP("小字三组"), Chapter::ThreeLineOctave},
        {QT_TR_NOOP("小字四组"), Chapter::FourLineOctave},
        {QT_TR_NOOP("薄弱音符练习"), Chapter::WeakNotes},
    };
    // The chapter travels as item data, so filter() and bestScores() depend neither on the caption
    // nor on the position. The first item has no data, and its invalid QVariant is what stands for
    // all chapters.
    for (const auto& [caption, chapter] : chapters)
        m_chapter->addItem(tr(caption), QVariant::fromValue(chapter));

    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("periodFilter"));
    m_period->addItem(tr("最近一周"), int(Period::Week));
    m_period->addItem(tr("最近一个月"), int(Period::Month));
    m_period->addItem(tr("全部"), int(Period::All));
    // Index 1 is the month, by the order of the addItem() calls above; inserting a period before
    // it would change the default.
    m_period->setCurrentIndex(1);

    auto* exportButton = new QPushButton(tr("导出 CSV…"), this);
    exportButton->setObjectName(QStringLiteral("exportCsv"));
    m_exportStatus = new QLabel(this);
    m_exportStatus->setObjectName(QStringLiteral("exportStatus"));

    // Each label names its list to a screen reader.
    auto* chapterLabel = new QLabel(tr("章节："), this);
    chapterLabel->setBuddy(m_chapter);
    auto* periodLabel = new QLabel(tr("时间："), this);
    periodLabel->setBuddy(m_period);
    row->addWidget(chapterLabel);
    row->addWidget(m_chapter);
    row->addSpacing(12);
    row->addWidget(periodLabel);
    row->addWidget(m_period);
    row->addStretch();
    row->addWidget(m_exportStatus);
    row->addWidget(exportButton);

    // Connected only after the lists are filled and the default is set. Adding the first item and
    // setCurrentIndex(1) both change the index, and a refresh() at that point would reach
    // m_overview before the constructor has made it.
    connect(m_chapter, &QComboBox::currentIndexChanged, this, &ProgressWindow::refresh);
    connect(m_period, &QComboBox::currentIndexChanged, this, &ProgressWindow::refresh);
    connect(exportButton, &QPushButton::clicked, this, &ProgressWindow::exportAnswers);
}

// The chooser must hold a callable function, as exportAnswers() calls it without a test.
void ProgressWindow::setExportFileChooser(ExportFileChooser chooser)
{
    m_chooseExportFile = std::move(chooser);
}

HistoryFilter ProgressWindow::filter() const
{
    HistoryFilter filter;
    // With all chapters chosen the data is invalid, and the filter's chapter keeps its default.
    if (const QVariant chapter = m_chapter->currentData(); chapter.isValid())
        filter.chapter = chapter.value<drill::Chapter>();
    filter.period = Period(m_period->currentData().toInt());
    return filter;
}

void ProgressWindow::refresh()
{
    // Read once, so the statistics, runs, tests and line days shown together all answer to the
    // same filter.
    const HistoryFilter current = filter();
    const NoteStatsTable stats = m_queries->noteStats(current);
    const std::vector<RunPoint> runs = m_queries->runs(current);
    m_overview->setText(overview(stats, runs));
    m_heatMap->setStats(stats);
    showWeakestNotes(stats);
    if (m_chart)
        m_chart->setRuns(runs);
    if (m_readingChart)
        m_readingChart->setHistory(m_queries->tests(current), m_queries->lineDays(current));
    m_best->setText(bestScores());
}

// The best is over all time, whatever the period: the score to beat.
QString ProgressWindow::bestScores() const
{
    // One chosen chapter gets a sentence of its own, with a different text when it has no finished
    // test.
    if (const QVariant chapter = m_chapter->currentData(); chapter.isValid()) {
        const std::optional<int> best = m_queries->bestTestScore(chapter.value<drill::Chapter>());
        return best ? tr("最佳成绩：每分钟 %1 个音符").arg(*best)
                    : tr("最佳成绩：这一章节还没有完成的一分钟测试");
    }
    QStringList bests;
    // Walks the filter list itself, so names and order match what the learner sees there. The
    // first item is skipped for its missing data, and chapters without a best score are left out.
    // This asks one query per chapter.
    for (int i = 0; i < m_chapter->count(); ++i) {
        const QVariant chapter = m_chapter->itemData(i);
        if (!chapter.isValid())
            continue;
        if (const std::optional<int> best = m_queries->bestTestScore(chapter.value<drill::Chapter>()))
            bests.append(QStringLiteral("%1 %2").arg(m_chapter->itemText(i)).arg(*best));
    }
    return bests.isEmpty() ? tr("最佳成绩：还没有完成的一分钟测试")
                           : tr("最佳成绩（每分钟音符数）：%1").arg(bests.join(QStringLiteral(" · ")));
}

// Accuracy and time are weighed differently. Accuracy pools the answers, so a note answered often
// counts for more, while the time is the median of the notes' own medians, each note counting
// once: 900, 1400 and 3000 ms show as 1.4 seconds.
QString ProgressWindow::overview(const NoteStatsTable& stats, const std::vector<RunPoint>& runs) const
{
    int answers = 0;
    int right = 0;
    std::vector<int> times;
    for (const NoteStats& entry : stats) {
        answers += entry.answers;
        right += entry.right;
        // A note without answers has no time to offer, and its entry would shift the middle value.
        if (entry.answers > 0)
            times.push_back(entry.medianMs);
    }
    // Also keeps the division below from having a zero divisor. With 45 right of 60 answers it
    // gives 75%.
    if (answers == 0)
        return tr("这段时间还没有练习记录。");
    return tr("%1 次练习 · 近期正确率 %2% · 答题用时中位 %3 秒")
        .arg(runs.size())
        .arg(qRound(100.0 * right / answers))
        .arg(QString::number(median(times) / 1000.0, 'f', 1));
}

// Rebuilds the grid from nothing on each refresh: one column per note in the order weakestNotes()
// returns them, the picture in row 0 and its caption in row 1.
void ProgressWindow::showWeakestNotes(const NoteStatsTable& stats)
{
    // takeAt() hands over only the layout item. The label belongs to the group box and would stay
    // visible there, so it is deleted too, before the item that leads to it.
    while (QLayoutItem* item = m_weakest->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<NoteStats> weakest = weakestNotes(stats, WeakestCount);
    if (weakest.empty()) {
        auto* none = new QLabel(tr("还没有明显的薄弱音。"), m_weakest->parentWidget());
        m_weakest->addWidget(none, 0, 0);
        return;
    }
    for (int i = 0; i < int(weakest.size()); ++i) {
        const NoteStats& entry = weakest[i];
        auto* picture = new QLabel(m_weakest->parentWidget());
        picture->setObjectName(QStringLiteral("weakNote%1").arg(i));
        // Scaled down from the drawing that suits the screen, so it stays sharp there.
        const qreal ratio = devicePixelRatioF();
        const QImage image = sharpPicture(notePicture(entry.lastPicture), ratio);
        if (!image.isNull()) {
            // The image is scaled to physical pixels, then marked with the ratio so it takes up
            // its logical size: at a ratio of 1.5 a side of 144 pixels is drawn as 96.
            const int side = qRound(PictureSide * ratio);
            QPixmap pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            picture->setPixmap(pixmap);
        } else {
            // A note met only in reading lines was never shown as a picture.
            picture->setText(noteName(entry.note, entry.lastPicture));
            picture->setAlignment(Qt::AlignCenter);
        }
        // Fixed for pictures and names alike, so a note without a drawing takes up the same
        // square.
        picture->setFixedSize(PictureSide, PictureSide);
        picture->setStyleSheet(QStringLiteral("border: 1px solid #bbb; background: white;"));
        picture->setToolTip(noteName(entry.note, entry.lastPicture));
        auto* caption = new QLabel(tr("%1\n%2% · %3 秒")
                                       .arg(noteName(entry.note, entry.lastPicture))
                                       .arg(qRound(entry.accuracy() * 100))
                                       .arg(QString::number(entry.medianMs / 1000.0, 'f', 1)),
                                   m_weakest->parentWidget());
        caption->setAlignment(Qt::AlignHCenter);
        m_weakest->addWidget(picture, 0, i, Qt::AlignHCenter);
        m_weakest->addWidget(caption, 1, i, Qt::AlignHCenter);
    }
}

// Writes the answers that match the current filters and reports the outcome beside the button;
// cancelling leaves the earlier status text as it was.
void ProgressWindow::exportAnswers()
{
    const QString path = m_chooseExportFile(this);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit(). If opening,
    // exporting or committing fails, the chain stops there and a file already at that path keeps
    // its contents.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && m_queries->exportCsv(filter(), file) && file.commit();
    m_exportStatus->setText(written ? tr("已导出到 %1").arg(QDir::toNativeSeparators(path))
                                    : tr("无法导出到 %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace notara::progress
