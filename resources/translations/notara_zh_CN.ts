<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>notara::Error</name>
    <message>
        <source>Resource %1 not found</source>
        <translation>找不到资源 %1</translation>
    </message>
</context>
<context>
    <name>notara::app::AboutDialog</name>
    <message>
        <source>2010年08月25日</source>
        <translation>2010年08月25日</translation>
    </message>
    <message>
        <source>本产品由Kelvara手卷钢琴定制</source>
        <translation>本产品由Kelvara手卷钢琴定制</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>notara::app::MainMenus</name>
    <message>
        <source>全部谱号</source>
        <translation>全部谱号</translation>
    </message>
    <message>
        <source>低音谱号练习</source>
        <translation>低音谱号练习</translation>
    </message>
    <message>
        <source>高音谱号练习</source>
        <translation>高音谱号练习</translation>
    </message>
    <message>
        <source>高音+低音</source>
        <translation>高音+低音</translation>
    </message>
    <message>
        <source>高音+变调</source>
        <translation>高音+变调</translation>
    </message>
    <message>
        <source>低音+变调</source>
        <translation>低音+变调</translation>
    </message>
    <message>
        <source>大字组练习</source>
        <translation>大字组练习</translation>
    </message>
    <message>
        <source>小字组练习</source>
        <translation>小字组练习</translation>
    </message>
    <message>
        <source>小字一组</source>
        <translation>小字一组</translation>
    </message>
    <message>
        <source>小字二组</source>
        <translation>小字二组</translation>
    </message>
    <message>
        <source>小字三组</source>
        <translation>小字三组</translation>
    </message>
    <message>
        <source>小字四组</source>
        <translation>小字四组</translation>
    </message>
    <message>
        <source>薄弱音符练习</source>
        <translation>薄弱音符练习</translation>
    </message>
    <message>
        <source>2秒</source>
        <translation>2秒</translation>
    </message>
    <message>
        <source>3秒</source>
        <translation>3秒</translation>
    </message>
    <message>
        <source>4秒</source>
        <translation>4秒</translation>
    </message>
    <message>
        <source>5秒</source>
        <translation>5秒</translation>
    </message>
    <message>
        <source>6秒</source>
        <translation>6秒</translation>
    </message>
    <message>
        <source>7秒</source>
        <translation>7秒</translation>
    </message>
    <message>
        <source>8秒</source>
        <translation>8秒</translation>
    </message>
    <message>
        <source>9秒</source>
        <translation>9秒</translation>
    </message>
    <message>
        <source>300秒</source>
        <translation>300秒</translation>
    </message>
    <message>
        <source>章节练习</source>
        <translation>章节练习</translation>
    </message>
    <message>
        <source>速度设置</source>
        <translation>速度设置</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>开始练习</source>
        <translation>开始练习</translation>
    </message>
    <message>
        <source>停止练习</source>
        <translation>停止练习</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>显示键盘唱名</source>
        <translation>显示键盘唱名</translation>
    </message>
    <message>
        <source>显示唱名窗口</source>
        <translation>显示唱名窗口</translation>
    </message>
    <message>
        <source>学习进度</source>
        <translation>学习进度</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>哪里是大字一组</source>
        <translation>哪里是大字一组</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>单音练习</source>
        <translation>单音练习</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>读谱行</translation>
    </message>
    <message>
        <source>一分钟测试</source>
        <translation>一分钟测试</translation>
    </message>
    <message>
        <source>4个音符</source>
        <translation>4个音符</translation>
    </message>
    <message>
        <source>8个音符</source>
        <translation>8个音符</translation>
    </message>
    <message>
        <source>12个音符</source>
        <translation>12个音符</translation>
    </message>
    <message>
        <source>不提前读</source>
        <translation>不提前读</translation>
    </message>
    <message>
        <source>提前读1个音符</source>
        <translation>提前读1个音符</translation>
    </message>
    <message>
        <source>提前读2个音符</source>
        <translation>提前读2个音符</translation>
    </message>
    <message>
        <source>提前读3个音符</source>
        <translation>提前读3个音符</translation>
    </message>
    <message>
        <source>每行换调</source>
        <translation>每行换调</translation>
    </message>
    <message>
        <source>练习方式</source>
        <translation>练习方式</translation>
    </message>
    <message>
        <source>每行音符数</source>
        <translation>每行音符数</translation>
    </message>
    <message>
        <source>调号</source>
        <translation>调号</translation>
    </message>
    <message>
        <source>提前读谱</source>
        <translation>提前读谱</translation>
    </message>
</context>
<context>
    <name>notara::app::Settings</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>无法写入 %1</translation>
    </message>
</context>
<context>
    <name>notara::app::UpdateFlow</name>
    <message>
        <source>更新正在进行中...</source>
        <translation>更新正在进行中...</translation>
    </message>
    <message>
        <source>更新完成，已经是最新版本了！</source>
        <translation>更新完成，已经是最新版本了！</translation>
    </message>
</context>
<context>
    <name>notara::app::main</name>
    <message>
        <source>您的《Notara》仍在运行!</source>
        <translation>您的《Notara》仍在运行!</translation>
    </message>
</context>
<context>
    <name>notara::drill::LinePanel</name>
    <message>
        <source>升%1大调</source>
        <translation>升%1大调</translation>
    </message>
    <message>
        <source>降%1大调</source>
        <translation>降%1大调</translation>
    </message>
    <message>
        <source>%1大调</source>
        <translation>%1大调</translation>
    </message>
    <message>
        <source>一分钟测试</source>
        <translation>一分钟测试</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>读谱行</translation>
    </message>
    <message>
        <source>每行换调</source>
        <translation>每行换调</translation>
    </message>
    <message numerus="yes">
        <source>每行 %n 个音符</source>
        <translation>
            <numerusform>每行 %n 个音符</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>提前读 %n 个音符</source>
        <translation>
            <numerusform>提前读 %n 个音符</numerusform>
        </translation>
    </message>
    <message>
        <source>一分钟测试：每分钟 %1 个音符，正确率 %2%</source>
        <translation>一分钟测试：每分钟 %1 个音符，正确率 %2%</translation>
    </message>
    <message>
        <source>按“开始练习”开始一分钟测试：按顺序弹出每个音符。</source>
        <translation>按“开始练习”开始一分钟测试：按顺序弹出每个音符。</translation>
    </message>
    <message>
        <source>上一行：每分钟 %1 个音符，正确率 %2%</source>
        <translation>上一行：每分钟 %1 个音符，正确率 %2%</translation>
    </message>
    <message>
        <source>按“开始练习”，然后按顺序弹出这一行的音符。</source>
        <translation>按“开始练习”，然后按顺序弹出这一行的音符。</translation>
    </message>
    <message>
        <source>还剩 %1 秒</source>
        <translation>还剩 %1 秒</translation>
    </message>
</context>
<context>
    <name>notara::drill::LineStaffView</name>
    <message>
        <source>正确</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>改正</source>
        <translation>改正</translation>
    </message>
    <message>
        <source>未弹</source>
        <translation>未弹</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>，当前</source>
        <translation>，当前</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>读谱行</translation>
    </message>
</context>
<context>
    <name>notara::drill::NoteNamePanel</name>
    <message>
        <source>隐藏唱名窗口</source>
        <translation>隐藏唱名窗口</translation>
    </message>
    <message>
        <source>显示唱名窗口</source>
        <translation>显示唱名窗口</translation>
    </message>
</context>
<context>
    <name>notara::drill::PracticePanel</name>
    <message>
        <source>正确</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>停止练习</source>
        <translation>停止练习</translation>
    </message>
    <message>
        <source>开始练习</source>
        <translation>开始练习</translation>
    </message>
</context>
<context>
    <name>notara::midi::MidiConnection</name>
    <message>
        <source>未检测到MIDI键盘，您可以联系旺旺:%1购买一个便携的MIDI键盘！</source>
        <translation>未检测到MIDI键盘，您可以联系旺旺:%1购买一个便携的MIDI键盘！</translation>
    </message>
    <message>
        <source>MIDI键盘连接正常，您可以直接用手卷钢琴等MIDI键盘输入</source>
        <translation>MIDI键盘连接正常，您可以直接用手卷钢琴等MIDI键盘输入</translation>
    </message>
    <message>
        <source>MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:%1！</source>
        <translation>MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:%1！</translation>
    </message>
    <message>
        <source>Open MIDI Device failed, Please check configuration!</source>
        <translation>打开MIDI设备失败，请检查配置！</translation>
    </message>
</context>
<context>
    <name>notara::midi::MidiPort</name>
    <message>
        <source>Change to DeviceID while device was open</source>
        <translation>设备打开时不能更改设备编号</translation>
    </message>
    <message>
        <source>Invalid device ID</source>
        <translation>无效的设备编号</translation>
    </message>
    <message>
        <source>Change to ProductName while device was open</source>
        <translation>设备打开时不能更改设备名称</translation>
    </message>
    <message>
        <source>MIDI Input Device %1 not installed </source>
        <translation>MIDI输入设备 %1 未安装</translation>
    </message>
    <message>
        <source>The MIDI output port is not open.</source>
        <translation>MIDI输出端口未打开。</translation>
    </message>
    <message>
        <source>The MIDI message is not valid.</source>
        <translation>MIDI消息无效。</translation>
    </message>
    <message>
        <source>MIDI output Device %1 not installed</source>
        <translation>MIDI输出设备 %1 未安装</translation>
    </message>
    <message>
        <source>MIDI Output device not open</source>
        <translation>MIDI输出设备未打开</translation>
    </message>
    <message>
        <source>The JACK server has stopped.</source>
        <translation>JACK服务器已停止。</translation>
    </message>
</context>
<context>
    <name>notara::progress::HistoryDatabase</name>
    <message>
        <source>学习记录 %1 正被另一个程序写入，本次不记录练习。</source>
        <translation>学习记录 %1 正被另一个程序写入，本次不记录练习。</translation>
    </message>
    <message>
        <source>学习记录 %1 不可写，本次不记录练习。</source>
        <translation>学习记录 %1 不可写，本次不记录练习。</translation>
    </message>
    <message>
        <source>学习记录 %1 已损坏（文件保持原样），本次不记录练习。</source>
        <translation>学习记录 %1 已损坏（文件保持原样），本次不记录练习。</translation>
    </message>
    <message>
        <source>学习记录 %1 来自更新版本的 Notara，本次不记录练习。</source>
        <translation>学习记录 %1 来自更新版本的 Notara，本次不记录练习。</translation>
    </message>
    <message>
        <source>无法打开学习记录 %1（%2），本次不记录练习。</source>
        <translation>无法打开学习记录 %1（%2），本次不记录练习。</translation>
    </message>
</context>
<context>
    <name>notara::progress::KeyboardHeatMap</name>
    <message>
        <source>正确率 ≤50%</source>
        <translation>正确率 ≤50%</translation>
    </message>
    <message>
        <source>慢</source>
        <translation>慢</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>快</source>
        <translation>快</translation>
    </message>
    <message>
        <source>灰白：尚无回答</source>
        <translation>灰白：尚无回答</translation>
    </message>
    <message>
        <source>%1：尚无回答</source>
        <translation>%1：尚无回答</translation>
    </message>
    <message>
        <source>%1：正确率 %2%，用时中位 %3 秒，近 %4 次</source>
        <translation>%1：正确率 %2%，用时中位 %3 秒，近 %4 次</translation>
    </message>
</context>
<context>
    <name>notara::progress::LineRecorder</name>
    <message>
        <source>读谱行：每分钟 %1 个音符，正确率 %2%</source>
        <translation>读谱行：每分钟 %1 个音符，正确率 %2%</translation>
    </message>
    <message>
        <source>一分钟测试：每分钟 %1 个音符，正确率 %2%</source>
        <translation>一分钟测试：每分钟 %1 个音符，正确率 %2%</translation>
    </message>
    <message>
        <source>%1，新的最佳成绩</source>
        <translation>%1，新的最佳成绩</translation>
    </message>
    <message>
        <source>%1，最佳 %2</source>
        <translation>%1，最佳 %2</translation>
    </message>
</context>
<context>
    <name>notara::progress::ProgressChart</name>
    <message>
        <source>得分（%）</source>
        <translation>得分（%）</translation>
    </message>
    <message>
        <source>答题用时中位（秒）</source>
        <translation>答题用时中位（秒）</translation>
    </message>
    <message>
        <source>得分</source>
        <translation>得分</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>秒</translation>
    </message>
</context>
<context>
    <name>notara::progress::ProgressWindow</name>
    <message>
        <source>导出回答记录</source>
        <translation>导出回答记录</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>学习进度</source>
        <translation>学习进度</translation>
    </message>
    <message>
        <source>各音掌握情况（每个音最近 %1 次回答）</source>
        <translation>各音掌握情况（每个音最近 %1 次回答）</translation>
    </message>
    <message>
        <source>按正确率</source>
        <translation>按正确率</translation>
    </message>
    <message>
        <source>按答题用时</source>
        <translation>按答题用时</translation>
    </message>
    <message>
        <source>最弱的十个音</source>
        <translation>最弱的十个音</translation>
    </message>
    <message>
        <source>每次练习的得分与用时</source>
        <translation>每次练习的得分与用时</translation>
    </message>
    <message>
        <source>全部章节</source>
        <translation>全部章节</translation>
    </message>
    <message>
        <source>全部谱号</source>
        <translation>全部谱号</translation>
    </message>
    <message>
        <source>低音谱号练习</source>
        <translation>低音谱号练习</translation>
    </message>
    <message>
        <source>高音谱号练习</source>
        <translation>高音谱号练习</translation>
    </message>
    <message>
        <source>高音+低音</source>
        <translation>高音+低音</translation>
    </message>
    <message>
        <source>高音+变调</source>
        <translation>高音+变调</translation>
    </message>
    <message>
        <source>低音+变调</source>
        <translation>低音+变调</translation>
    </message>
    <message>
        <source>大字组练习</source>
        <translation>大字组练习</translation>
    </message>
    <message>
        <source>小字组练习</source>
        <translation>小字组练习</translation>
    </message>
    <message>
        <source>小字一组</source>
        <translation>小字一组</translation>
    </message>
    <message>
        <source>小字二组</source>
        <translation>小字二组</translation>
    </message>
    <message>
        <source>小字三组</source>
        <translation>小字三组</translation>
    </message>
    <message>
        <source>小字四组</source>
        <translation>小字四组</translation>
    </message>
    <message>
        <source>薄弱音符练习</source>
        <translation>薄弱音符练习</translation>
    </message>
    <message>
        <source>最近一周</source>
        <translation>最近一周</translation>
    </message>
    <message>
        <source>最近一个月</source>
        <translation>最近一个月</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>章节：</source>
        <translation>章节：</translation>
    </message>
    <message>
        <source>时间：</source>
        <translation>时间：</translation>
    </message>
    <message>
        <source>这段时间还没有练习记录。</source>
        <translation>这段时间还没有练习记录。</translation>
    </message>
    <message>
        <source>%1 次练习 · 近期正确率 %2% · 答题用时中位 %3 秒</source>
        <translation>%1 次练习 · 近期正确率 %2% · 答题用时中位 %3 秒</translation>
    </message>
    <message>
        <source>还没有明显的薄弱音。</source>
        <translation>还没有明显的薄弱音。</translation>
    </message>
    <message>
        <source>%1
%2% · %3 秒</source>
        <translation>%1
%2% · %3 秒</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>已导出到 %1</translation>
    </message>
    <message>
        <source>无法导出到 %1</source>
        <translation>无法导出到 %1</translation>
    </message>
    <message>
        <source>一分钟测试与读谱行（每分钟音符数）</source>
        <translation>一分钟测试与读谱行（每分钟音符数）</translation>
    </message>
    <message>
        <source>最佳成绩：每分钟 %1 个音符</source>
        <translation>最佳成绩：每分钟 %1 个音符</translation>
    </message>
    <message>
        <source>最佳成绩：这一章节还没有完成的一分钟测试</source>
        <translation>最佳成绩：这一章节还没有完成的一分钟测试</translation>
    </message>
    <message>
        <source>最佳成绩：还没有完成的一分钟测试</source>
        <translation>最佳成绩：还没有完成的一分钟测试</translation>
    </message>
    <message>
        <source>最佳成绩（每分钟音符数）：%1</source>
        <translation>最佳成绩（每分钟音符数）：%1</translation>
    </message>
</context>
<context>
    <name>notara::progress::ReadingChart</name>
    <message>
        <source>一分钟测试</source>
        <translation>一分钟测试</translation>
    </message>
    <message>
        <source>读谱行</source>
        <translation>读谱行</translation>
    </message>
    <message>
        <source>每分钟音符数</source>
        <translation>每分钟音符数</translation>
    </message>
</context>
<context>
    <name>notara::progress::RunSummary</name>
    <message>
        <source>本次 %1 分，答题用时中位 %2 秒；最弱：%3</source>
        <translation>本次 %1 分，答题用时中位 %2 秒；最弱：%3</translation>
    </message>
    <message>
        <source>本次 %1 分，高于你平时的 %2 分</source>
        <translation>本次 %1 分，高于你平时的 %2 分</translation>
    </message>
    <message>
        <source>本次 %1 分，低于你平时的 %2 分</source>
        <translation>本次 %1 分，低于你平时的 %2 分</translation>
    </message>
    <message>
        <source>本次 %1 分，与你平时持平</source>
        <translation>本次 %1 分，与你平时持平</translation>
    </message>
    <message>
        <source>用时中位 %1 秒（平时 %2 秒）</source>
        <translation>用时中位 %1 秒（平时 %2 秒）</translation>
    </message>
    <message>
        <source>用时中位 %1 秒</source>
        <translation>用时中位 %1 秒</translation>
    </message>
    <message>
        <source>%1；%2；最弱：%3</source>
        <translation>%1；%2；最弱：%3</translation>
    </message>
</context>
</TS>
