<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>notara::Error</name>
    <message>
        <source>Resource %1 not found</source>
        <translation>Resource %1 not found</translation>
    </message>
</context>
<context>
    <name>notara::app::AboutDialog</name>
    <message>
        <source>2010年08月25日</source>
        <translation>25 August 2010</translation>
    </message>
    <message>
        <source>本产品由Kelvara手卷钢琴定制</source>
        <translation>Custom-made for Kelvara roll-up pianos</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>notara::app::MainMenus</name>
    <message>
        <source>全部谱号</source>
        <translation>All Clefs</translation>
    </message>
    <message>
        <source>低音谱号练习</source>
        <translation>Bass Clef</translation>
    </message>
    <message>
        <source>高音谱号练习</source>
        <translation>Treble Clef</translation>
    </message>
    <message>
        <source>高音+低音</source>
        <translation>Treble and Bass</translation>
    </message>
    <message>
        <source>高音+变调</source>
        <translation>Treble with Accidentals</translation>
    </message>
    <message>
        <source>低音+变调</source>
        <translation>Bass with Accidentals</translation>
    </message>
    <message>
        <source>大字组练习</source>
        <translation>Great Octave</translation>
    </message>
    <message>
        <source>小字组练习</source>
        <translation>Small Octave</translation>
    </message>
    <message>
        <source>小字一组</source>
        <translation>One-Line Octave</translation>
    </message>
    <message>
        <source>小字二组</source>
        <translation>Two-Line Octave</translation>
    </message>
    <message>
        <source>小字三组</source>
        <translation>Three-Line Octave</translation>
    </message>
    <message>
        <source>小字四组</source>
        <translation>Four-Line Octave</translation>
    </message>
    <message>
        <source>薄弱音符练习</source>
        <translation>Weak Notes</translation>
    </message>
    <message>
        <source>2秒</source>
        <translation>2 seconds</translation>
    </message>
    <message>
        <source>3秒</source>
        <translation>3 seconds</translation>
    </message>
    <message>
        <source>4秒</source>
        <translation>4 seconds</translation>
    </message>
    <message>
        <source>5秒</source>
        <translation>5 seconds</translation>
    </message>
    <message>
        <source>6秒</source>
        <translation>6 seconds</translation>
    </message>
    <message>
        <source>7秒</source>
        <translation>7 seconds</translation>
    </message>
    <message>
        <source>8秒</source>
        <translation>8 seconds</translation>
    </message>
    <message>
        <source>9秒</source>
        <translation>9 seconds</translation>
    </message>
    <message>
        <source>300秒</source>
        <translation>300 seconds</translation>
    </message>
    <message>
        <source>章节练习</source>
        <translation>&amp;Chapters</translation>
    </message>
    <message>
        <source>速度设置</source>
        <translation>&amp;Speed</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>开始练习</source>
        <translation>&amp;Start Practice</translation>
    </message>
    <message>
        <source>停止练习</source>
        <translation>S&amp;top Practice</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>显示键盘唱名</source>
        <translation>Show &amp;Key Names</translation>
    </message>
    <message>
        <source>显示唱名窗口</source>
        <translation>Show Note &amp;Names</translation>
    </message>
    <message>
        <source>学习进度</source>
        <translation>&amp;Progress…</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>哪里是大字一组</source>
        <translation>Where Is the Contra Octave?</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for &amp;Updates</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>&amp;About Notara</translation>
    </message>
    <message>
        <source>单音练习</source>
        <translation>&amp;Single Notes</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>Reading &amp;Lines</translation>
    </message>
    <message>
        <source>一分钟测试</source>
        <translation>One-&amp;Minute Test</translation>
    </message>
    <message>
        <source>4个音符</source>
        <translation>4 notes</translation>
    </message>
    <message>
        <source>8个音符</source>
        <translation>8 notes</translation>
    </message>
    <message>
        <source>12个音符</source>
        <translation>12 notes</translation>
    </message>
    <message>
        <source>不提前读</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>提前读1个音符</source>
        <translation>1 note</translation>
    </message>
    <message>
        <source>提前读2个音符</source>
        <translation>2 notes</translation>
    </message>
    <message>
        <source>提前读3个音符</source>
        <translation>3 notes</translation>
    </message>
    <message>
        <source>每行换调</source>
        <translation>A New Key Each Line</translation>
    </message>
    <message>
        <source>练习方式</source>
        <translation>&amp;Practice</translation>
    </message>
    <message>
        <source>每行音符数</source>
        <translation>Notes per &amp;Line</translation>
    </message>
    <message>
        <source>调号</source>
        <translation>&amp;Key</translation>
    </message>
    <message>
        <source>提前读谱</source>
        <translation>&amp;Read Ahead</translation>
    </message>
</context>
<context>
    <name>notara::app::Settings</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
    </message>
</context>
<context>
    <name>notara::app::UpdateFlow</name>
    <message>
        <source>更新正在进行中...</source>
        <translation>An update check is already running...</translation>
    </message>
    <message>
        <source>更新完成，已经是最新版本了！</source>
        <translation>Update finished: you already have the latest version!</translation>
    </message>
</context>
<context>
    <name>notara::app::main</name>
    <message>
        <source>您的《Notara》仍在运行!</source>
        <translation>Notara is already running!</translation>
    </message>
</context>
<context>
    <name>notara::drill::LinePanel</name>
    <message>
        <source>升%1大调</source>
        <translation>%1♯ major</translation>
    </message>
    <message>
        <source>降%1大调</source>
        <translation>%1♭ major</translation>
    </message>
    <message>
        <source>%1大调</source>
        <translation>%1 major</translation>
    </message>
    <message>
        <source>一分钟测试</source>
        <translation>One-minute test</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>Reading lines</translation>
    </message>
    <message>
        <source>每行换调</source>
        <translation>a new key each line</translation>
    </message>
    <message numerus="yes">
        <source>每行 %n 个音符</source>
        <translation>
            <numerusform>%n note a line</numerusform>
            <numerusform>%n notes a line</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>提前读 %n 个音符</source>
        <translation>
            <numerusform>reading %n note ahead</numerusform>
            <numerusform>reading %n notes ahead</numerusform>
        </translation>
    </message>
    <message>
        <source>一分钟测试：每分钟 %1 个音符，正确率 %2%</source>
        <translation>One-minute test: %1 notes a minute, %2% right</translation>
    </message>
    <message>
        <source>按“开始练习”开始一分钟测试：按顺序弹出每个音符。</source>
        <translation>Press Start for a one-minute test: play each note in turn.</translation>
    </message>
    <message>
        <source>上一行：每分钟 %1 个音符，正确率 %2%</source>
        <translation>Last line: %1 notes a minute, %2% right</translation>
    </message>
    <message>
        <source>按“开始练习”，然后按顺序弹出这一行的音符。</source>
        <translation>Press Start, then play the line&apos;s notes in turn.</translation>
    </message>
    <message>
        <source>还剩 %1 秒</source>
        <translation>%1 s left</translation>
    </message>
</context>
<context>
    <name>notara::drill::LineStaffView</name>
    <message>
        <source>正确</source>
        <translation>right</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>wrong</translation>
    </message>
    <message>
        <source>改正</source>
        <translation>corrected</translation>
    </message>
    <message>
        <source>未弹</source>
        <translation>not played</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>hidden</translation>
    </message>
    <message>
        <source>，当前</source>
        <translation>, next to play</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>Reading lines</translation>
    </message>
</context>
<context>
    <name>notara::drill::NoteNamePanel</name>
    <message>
        <source>隐藏唱名窗口</source>
        <translation>Hide Note Names</translation>
    </message>
    <message>
        <source>显示唱名窗口</source>
        <translation>Show Note Names</translation>
    </message>
</context>
<context>
    <name>notara::drill::PracticePanel</name>
    <message>
        <source>正确</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Wrong</translation>
    </message>
    <message>
        <source>停止练习</source>
        <translation>Stop Practice</translation>
    </message>
    <message>
        <source>开始练习</source>
        <translation>Start Practice</translation>
    </message>
</context>
<context>
    <name>notara::midi::MidiConnection</name>
    <message>
        <source>未检测到MIDI键盘，您可以联系旺旺:%1购买一个便携的MIDI键盘！</source>
        <translation>No MIDI keyboard found. Get a portable one via Wangwang: %1</translation>
    </message>
    <message>
        <source>MIDI键盘连接正常，您可以直接用手卷钢琴等MIDI键盘输入</source>
        <translation>MIDI keyboard connected: you can answer on it directly</translation>
    </message>
    <message>
        <source>MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:%1！</source>
        <translation>MIDI keyboard removed: use the mouse, or get one via Wangwang: %1</translation>
    </message>
    <message>
        <source>Open MIDI Device failed, Please check configuration!</source>
        <translation>Could not open the MIDI device. Please check its settings.</translation>
    </message>
</context>
<context>
    <name>notara::midi::MidiPort</name>
    <message>
        <source>Change to DeviceID while device was open</source>
        <translation>The device cannot be changed while it is open</translation>
    </message>
    <message>
        <source>Invalid device ID</source>
        <translation>Invalid device ID</translation>
    </message>
    <message>
        <source>Change to ProductName while device was open</source>
        <translation>The device name cannot be changed while the device is open</translation>
    </message>
    <message>
        <source>MIDI Input Device %1 not installed </source>
        <translation>MIDI input device %1 is not installed</translation>
    </message>
    <message>
        <source>The MIDI output port is not open.</source>
        <translation>The MIDI output port is not open.</translation>
    </message>
    <message>
        <source>The MIDI message is not valid.</source>
        <translation>The MIDI message is not valid.</translation>
    </message>
    <message>
        <source>MIDI output Device %1 not installed</source>
        <translation>MIDI output device %1 is not installed</translation>
    </message>
    <message>
        <source>MIDI Output device not open</source>
        <translation>The MIDI output device is not open</translation>
    </message>
    <message>
        <source>The JACK server has stopped.</source>
        <translation>The JACK server has stopped.</translation>
    </message>
</context>
<context>
    <name>notara::progress::HistoryDatabase</name>
    <message>
        <source>学习记录 %1 正被另一个程序写入，本次不记录练习。</source>
        <translation>Another program is writing the practice history %1; this run will not be recorded.</translation>
    </message>
    <message>
        <source>学习记录 %1 不可写，本次不记录练习。</source>
        <translation>The practice history %1 cannot be written; this run will not be recorded.</translation>
    </message>
    <message>
        <source>学习记录 %1 已损坏（文件保持原样），本次不记录练习。</source>
        <translation>The practice history %1 is damaged (the file is left as it is); this run will not be recorded.</translation>
    </message>
    <message>
        <source>学习记录 %1 来自更新版本的 Notara，本次不记录练习。</source>
        <translation>The practice history %1 comes from a newer version of Notara; this run will not be recorded.</translation>
    </message>
    <message>
        <source>无法打开学习记录 %1（%2），本次不记录练习。</source>
        <translation>Cannot open the practice history %1 (%2); this run will not be recorded.</translation>
    </message>
</context>
<context>
    <name>notara::progress::KeyboardHeatMap</name>
    <message>
        <source>正确率 ≤50%</source>
        <translation>Right ≤50%</translation>
    </message>
    <message>
        <source>慢</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>快</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>灰白：尚无回答</source>
        <translation>Pale grey: no answers yet</translation>
    </message>
    <message>
        <source>%1：尚无回答</source>
        <translation>%1: no answers yet</translation>
    </message>
    <message>
        <source>%1：正确率 %2%，用时中位 %3 秒，近 %4 次</source>
        <translation>%1: %2% right, median time %3 s, over the last %4 answers</translation>
    </message>
</context>
<context>
    <name>notara::progress::LineRecorder</name>
    <message>
        <source>读谱行：每分钟 %1 个音符，正确率 %2%</source>
        <translation>Reading lines: %1 notes a minute, %2% right</translation>
    </message>
    <message>
        <source>一分钟测试：每分钟 %1 个音符，正确率 %2%</source>
        <translation>One-minute test: %1 notes a minute, %2% right</translation>
    </message>
    <message>
        <source>%1，新的最佳成绩</source>
        <translation>%1, a new best</translation>
    </message>
    <message>
        <source>%1，最佳 %2</source>
        <translation>%1, best %2</translation>
    </message>
</context>
<context>
    <name>notara::progress::ProgressChart</name>
    <message>
        <source>得分（%）</source>
        <translation>Score (%)</translation>
    </message>
    <message>
        <source>答题用时中位（秒）</source>
        <translation>Median answer time (s)</translation>
    </message>
    <message>
        <source>得分</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Seconds</translation>
    </message>
</context>
<context>
    <name>notara::progress::ProgressWindow</name>
    <message>
        <source>导出回答记录</source>
        <translation>Export Answers</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>学习进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>各音掌握情况（每个音最近 %1 次回答）</source>
        <translation>How well you know each note (the last %1 answers per note)</translation>
    </message>
    <message>
        <source>按正确率</source>
        <translation>By accuracy</translation>
    </message>
    <message>
        <source>按答题用时</source>
        <translation>By answer time</translation>
    </message>
    <message>
        <source>最弱的十个音</source>
        <translation>Your ten weakest notes</translation>
    </message>
    <message>
        <source>每次练习的得分与用时</source>
        <translation>Score and answer time per run</translation>
    </message>
    <message>
        <source>全部章节</source>
        <translation>All Chapters</translation>
    </message>
    <message>
        <source>全部谱号</source>
        <translation>All Clefs</translation>
    </message>
    <message>
        <source>低音谱号练习</source>
        <translation>Bass Clef</translation>
    </message>
    <message>
        <source>高音谱号练习</source>
        <translation>Treble Clef</translation>
    </message>
    <message>
        <source>高音+低音</source>
        <translation>Treble and Bass</translation>
    </message>
    <message>
        <source>高音+变调</source>
        <translation>Treble with Accidentals</translation>
    </message>
    <message>
        <source>低音+变调</source>
        <translation>Bass with Accidentals</translation>
    </message>
    <message>
        <source>大字组练习</source>
        <translation>Great Octave</translation>
    </message>
    <message>
        <source>小字组练习</source>
        <translation>Small Octave</translation>
    </message>
    <message>
        <source>小字一组</source>
        <translation>One-Line Octave</translation>
    </message>
    <message>
        <source>小字二组</source>
        <translation>Two-Line Octave</translation>
    </message>
    <message>
        <source>小字三组</source>
        <translation>Three-Line Octave</translation>
    </message>
    <message>
        <source>小字四组</source>
        <translation>Four-Line Octave</translation>
    </message>
    <message>
        <source>薄弱音符练习</source>
        <translation>Weak Notes</translation>
    </message>
    <message>
        <source>最近一周</source>
        <translation>Past week</translation>
    </message>
    <message>
        <source>最近一个月</source>
        <translation>Past month</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All time</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>章节：</source>
        <translation>C&amp;hapter:</translation>
    </message>
    <message>
        <source>时间：</source>
        <translation>&amp;Period:</translation>
    </message>
    <message>
        <source>这段时间还没有练习记录。</source>
        <translation>No practice recorded in this period.</translation>
    </message>
    <message>
        <source>%1 次练习 · 近期正确率 %2% · 答题用时中位 %3 秒</source>
        <translation>Runs: %1 · recent accuracy %2% · median answer time %3 s</translation>
    </message>
    <message>
        <source>还没有明显的薄弱音。</source>
        <translation>No clearly weak notes yet.</translation>
    </message>
    <message>
        <source>%1
%2% · %3 秒</source>
        <translation>%1
%2% · %3 s</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <source>无法导出到 %1</source>
        <translation>Could not export to %1</translation>
    </message>
    <message>
        <source>一分钟测试与读谱行（每分钟音符数）</source>
        <translation>One-minute tests and reading lines (notes a minute)</translation>
    </message>
    <message>
        <source>最佳成绩：每分钟 %1 个音符</source>
        <translation>Best: %1 notes a minute</translation>
    </message>
    <message>
        <source>最佳成绩：这一章节还没有完成的一分钟测试</source>
        <translation>Best: no one-minute test finished in this chapter yet</translation>
    </message>
    <message>
        <source>最佳成绩：还没有完成的一分钟测试</source>
        <translation>Best: no one-minute test finished yet</translation>
    </message>
    <message>
        <source>最佳成绩（每分钟音符数）：%1</source>
        <translation>Best (notes a minute): %1</translation>
    </message>
</context>
<context>
    <name>notara::progress::ReadingChart</name>
    <message>
        <source>一分钟测试</source>
        <translation>One-minute test</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>Reading lines</translation>
    </message>
    <message>
        <source>每分钟音符数</source>
        <translation>Notes a minute</translation>
    </message>
</context>
<context>
    <name>notara::progress::RunSummary</name>
    <message>
        <source>本次 %1 分，答题用时中位 %2 秒；最弱：%3</source>
        <translation>This run scored %1, median answer time %2 s; weakest: %3</translation>
    </message>
    <message>
        <source>本次 %1 分，高于你平时的 %2 分</source>
        <translation>This run scored %1, above your usual %2</translation>
    </message>
    <message>
        <source>本次 %1 分，低于你平时的 %2 分</source>
        <translation>This run scored %1, below your usual %2</translation>
    </message>
    <message>
        <source>本次 %1 分，与你平时持平</source>
        <translation>This run scored %1, level with your usual score</translation>
    </message>
    <message>
        <source>用时中位 %1 秒（平时 %2 秒）</source>
        <translation>median time %1 s (usually %2 s)</translation>
    </message>
    <message>
        <source>用时中位 %1 秒</source>
        <translation>median time %1 s</translation>
    </message>
    <message>
        <source>%1；%2；最弱：%3</source>
        <translation>%1; %2; weakest: %3</translation>
    </message>
</context>
</TS>
