<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Velmora</name>
    <message>
        <source>Com :</source>
        <translation>端口号:</translation>
    </message>
    <message>
        <source>Baud :</source>
        <translation>波特率 :</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Answer-output:</source>
        <translation>问答输出:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Miscount:</source>
        <translation>出错数:</translation>
    </message>
    <message>
        <source>Addr:</source>
        <translation>地址:</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>单位:</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Parity :</source>
        <translation>校验位:</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>m/s²</source>
        <translation>m/s²</translation>
    </message>
    <message>
        <source>Draw length: -</source>
        <translation>绘制长度: -</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Fre.:</source>
        <translation>频率:</translation>
    </message>
    <message>
        <source>Baud:</source>
        <translation>波特率:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>校验位:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>协议:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>模式:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>无效</translation>
    </message>
    <message>
        <source>关于 Pellorin(&amp;A)...</source>
        <translation>关于 Velmora(&amp;A)...</translation>
    </message>
    <message>
        <source>Serial port open failed</source>
        <translation>串口打开失败</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>First, please select the corresponding serial port configuration parameters, and then click the OPEN button to connect data.</source>
        <translation>选择连接设备的端口、波特率及校验位</translation>
    </message>
    <message>
        <source>Select equipment addr, output mode and protocol used.</source>
        <translation>选择设备地址、输出模式及所用协议</translation>
    </message>
    <message>
        <source>Make changes to the device configuration, click the SAVE button after setting, and then power off and power cycle. please remember the configuration parameters after you changed!</source>
        <translation>设置设备地址、波特率、输出频率（依据当前输出模式）等参数，设置结束请保存</translation>
    </message>
    <message>
        <source>Save the data selection and select the corresponding save directory.</source>
        <translation>选择保存目录，点击开始即可保存数据</translation>
    </message>
    <message>
        <source>Data display area, can switch different pages</source>
        <translation>数据曲线绘制区</translation>
    </message>
    <message>
        <source>Device real-time data</source>
        <translation>设备实时数据</translation>
    </message>
    <message>
        <source>Serial data printing</source>
        <translation>串口数据打印</translation>
    </message>
    <message>
        <source>Answer-output</source>
        <translation>问答输出</translation>
    </message>
    <message>
        <source>Auto-output</source>
        <translation>自动输出</translation>
    </message>
    <message>
        <source>Generate picture</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>Start drawing</source>
        <translation>开始绘制</translation>
    </message>
    <message>
        <source>Stop drawing</source>
        <translation>停止绘制</translation>
    </message>
    <message>
        <source>Show mouse</source>
        <translation>显示鼠标</translation>
    </message>
    <message>
        <source>Enable cross-hair cursor</source>
        <translation>显示十字光标</translation>
    </message>
    <message>
        <source>Enable X-axis ruler</source>
        <translation>启用X轴卡尺</translation>
    </message>
    <message>
        <source>Enable Y-axis ruler</source>
        <translation>启用Y轴卡尺</translation>
    </message>
    <message>
        <source>Enable abscissa axis</source>
        <translation>启用横坐标轴</translation>
    </message>
    <message>
        <source>Enable ordinates axis</source>
        <translation>启用纵坐标轴</translation>
    </message>
    <message>
        <source>Hide X data</source>
        <translation>关闭X轴数据</translation>
    </message>
    <message>
        <source>Hide Y data</source>
        <translation>关闭Y轴数据</translation>
    </message>
    <message>
        <source>Disable cross-hair cursor</source>
        <translation>关闭十字光标</translation>
    </message>
    <message>
        <source>Disable X-axis ruler</source>
        <translation>关闭X轴卡尺</translation>
    </message>
    <message>
        <source>Disable Y-axis ruler</source>
        <translation>关闭Y轴卡尺</translation>
    </message>
    <message>
        <source>Disable abscissa axis</source>
        <translation>关闭横坐标轴</translation>
    </message>
    <message>
        <source>Disable ordinates axis</source>
        <translation>关闭纵坐标轴</translation>
    </message>
    <message>
        <source>Show X data</source>
        <translation>显示X轴数据</translation>
    </message>
    <message>
        <source>Show Y data</source>
        <translation>显示Y轴数据</translation>
    </message>
    <message>
        <source>Operation successful !</source>
        <translation>操作成功!!</translation>
    </message>
    <message>
        <source>Show Z data</source>
        <translation>显示Z轴数据</translation>
    </message>
    <message>
        <source>Hide Z data</source>
        <translation>关闭Z轴数据</translation>
    </message>
    <message>
        <source>The connection to %1 has been closed: %2.</source>
        <translation>与 %1 的连接已关闭：%2。</translation>
    </message>
    <message>
        <source>no device is assigned to this port</source>
        <translation>该端口没有对应的设备</translation>
    </message>
    <message>
        <source>no such device</source>
        <translation>设备不存在</translation>
    </message>
    <message>
        <source>in use by another program</source>
        <translation>已被其他程序占用</translation>
    </message>
    <message>
        <source>permission denied; serial devices belong to the group &quot;dialout&quot;: add your user to it (sudo usermod -aG dialout $USER), then log out and in again</source>
        <translation>没有权限；串口设备属于 &quot;dialout&quot; 组：请把您的用户加入该组（sudo usermod -aG dialout $USER），然后注销并重新登录</translation>
    </message>
    <message>
        <source>in use by another program, or access is denied</source>
        <translation>已被其他程序占用，或没有权限</translation>
    </message>
    <message>
        <source>the device has disappeared</source>
        <translation>设备已移除</translation>
    </message>
    <message>
        <source>the device hung up</source>
        <translation>设备已挂断</translation>
    </message>
    <message>
        <source>reading from the device failed: %1</source>
        <translation>读取设备失败：%1</translation>
    </message>
    <message>
        <source>reading from the device failed</source>
        <translation>读取设备失败</translation>
    </message>
    <message>
        <source>writing to the device failed</source>
        <translation>写入设备失败</translation>
    </message>
    <message>
        <source>the device stopped working</source>
        <translation>设备已停止工作</translation>
    </message>
    <message>
        <source>Invalid address</source>
        <translation>地址无效</translation>
    </message>
    <message>
        <source>Set baud rate</source>
        <translation>设置波特率</translation>
    </message>
    <message>
        <source>Set output rate</source>
        <translation>设置输出频率</translation>
    </message>
    <message>
        <source>Set address</source>
        <translation>设置地址</translation>
    </message>
    <message>
        <source>Set parity</source>
        <translation>设置校验位</translation>
    </message>
    <message>
        <source>The sensor did not answer the command &quot;%1&quot;.</source>
        <translation>传感器未应答命令“%1”。</translation>
    </message>
    <message>
        <source>The recording cannot be saved to %1: %2</source>
        <translation>数据无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>The rows are kept (up to %1 MB) and written as soon as the file can be written again.</source>
        <translation>数据暂存于内存（最多 %1 MB），文件可写入时立即补写。</translation>
    </message>
    <message>
        <source>%1 rows of the recording are lost: %2 could not be written while more than %3 MB of rows were waiting.</source>
        <translation>记录丢失 %1 行：%2 无法写入，且待写数据超过 %3 MB。</translation>
    </message>
    <message>
        <source>%1 has reached %2. The recording goes on in new files.</source>
        <translation>%1 已达到%2。记录将继续写入新文件。</translation>
    </message>
    <message>
        <source>the file size limit of %1 bytes</source>
        <translation>文件大小上限 %1 字节</translation>
    </message>
    <message>
        <source>the largest size this file system allows</source>
        <translation>文件系统允许的最大大小</translation>
    </message>
    <message>
        <source>Time domain</source>
        <translation>时域</translation>
    </message>
    <message>
        <source>Frequency domain</source>
        <translation>频域</translation>
    </message>
    <message>
        <source>Picture saved: %1</source>
        <translation>图片已保存：%1</translation>
    </message>
    <message>
        <source>The picture could not be saved: %1</source>
        <translation>图片未能保存：%1</translation>
    </message>
    <message>
        <source>no free file name in this second</source>
        <translation>这一秒内已无可用的文件名</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>1小时</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>1天</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>1周</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>mm/s RMS</source>
        <translation>mm/s 有效值</translation>
    </message>
    <message>
        <source>No alarm</source>
        <translation>无报警</translation>
    </message>
    <message>
        <source>Severity profile</source>
        <translation>烈度标准</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>The machine&apos;s condition every second: the velocity RMS of each axis in mm/s and its zone in the chosen profile (A new, B unlimited operation, C limited operation, D damage). The alarm button shows the worst alarm and opens the event log and the settings.</source>
        <translation>机器状态每秒更新：各轴速度有效值（mm/s）及其在所选标准中的区域（A 新机，B 可长期运行，C 限制运行，D 损坏）。报警按钮显示最严重的报警，点击打开事件记录和设置。</translation>
    </message>
    <message>
        <source>ISO 20816-3 group 1, rigid</source>
        <translation>ISO 20816-3 第1组 刚性</translation>
    </message>
    <message>
        <source>ISO 20816-3 group 1, flexible</source>
        <translation>ISO 20816-3 第1组 柔性</translation>
    </message>
    <message>
        <source>ISO 20816-3 group 2, rigid</source>
        <translation>ISO 20816-3 第2组 刚性</translation>
    </message>
    <message>
        <source>ISO 20816-3 group 2, flexible</source>
        <translation>ISO 20816-3 第2组 柔性</translation>
    </message>
    <message>
        <source>ISO 10816-1 class I</source>
        <translation>ISO 10816-1 I类</translation>
    </message>
    <message>
        <source>ISO 10816-1 class II</source>
        <translation>ISO 10816-1 II类</translation>
    </message>
    <message>
        <source>ISO 10816-1 class III</source>
        <translation>ISO 10816-1 III类</translation>
    </message>
    <message>
        <source>ISO 10816-1 class IV</source>
        <translation>ISO 10816-1 IV类</translation>
    </message>
    <message>
        <source>Custom %1 / %2 / %3</source>
        <translation>自定义 %1 / %2 / %3</translation>
    </message>
    <message>
        <source>A (new machine)</source>
        <translation>A（新机）</translation>
    </message>
    <message>
        <source>B (unlimited operation)</source>
        <translation>B（可长期运行）</translation>
    </message>
    <message>
        <source>C (limited operation)</source>
        <translation>C（限制运行）</translation>
    </message>
    <message>
        <source>D (damage)</source>
        <translation>D（损坏）</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>预警</translation>
    </message>
    <message>
        <source>Danger</source>
        <translation>危险</translation>
    </message>
    <message>
        <source>No measurement arrived this second.</source>
        <translation>本秒未收到测量值。</translation>
    </message>
    <message>
        <source>The output rate is too low to judge: %1 Hz, at least 50 Hz is needed.</source>
        <translation>输出频率过低，无法评判：%1 Hz，至少需要 50 Hz。</translation>
    </message>
    <message>
        <source>Not yet a full second of samples.</source>
        <translation>采样尚不足一秒。</translation>
    </message>
    <message>
        <source>Trend not saved</source>
        <translation>趋势未保存</translation>
    </message>
    <message>
        <source>The trend cannot be written to %1: %2. Recording and the live display go on; the trend is tried again every 5 s.</source>
        <translation>趋势无法写入 %1：%2。记录和实时显示照常进行；每 5 秒重试写入趋势。</translation>
    </message>
    <message>
        <source>The port is closed.</source>
        <translation>端口已关闭。</translation>
    </message>
    <message>
        <source>The condition is not judged: it is switched off in the settings.</source>
        <translation>未评判机器状态：已在设置中关闭。</translation>
    </message>
    <message>
        <source>Custom boundaries…</source>
        <translation>自定义边界…</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Zones A/B %1, B/C %2, C/D %3 mm/s RMS; alert %4, danger %5; %6 % hysteresis, %7 s delay.</source>
        <translation>区域边界 A/B %1，B/C %2，C/D %3 mm/s 有效值；预警 %4，危险 %5；回差 %6 %，延时 %7 秒。</translation>
    </message>
    <message>
        <source>as the sensor sends it</source>
        <translation>传感器给出</translation>
    </message>
    <message>
        <source>%1: %2 mm/s RMS (%3), zone %4 in %5.</source>
        <translation>%1：%2 mm/s 有效值（%3），%5 的区域 %4。</translation>
    </message>
    <message>
        <source>Velocity RMS in mm/s.</source>
        <translation>速度有效值，单位 mm/s。</translation>
    </message>
    <message>
        <source>, sensor</source>
        <translation>，传感器</translation>
    </message>
    <message>
        <source>Velocity RMS in mm/s as the sensor sends it.</source>
        <translation>传感器给出的速度有效值，单位 mm/s。</translation>
    </message>
    <message>
        <source>Velocity RMS in mm/s over %1, computed from the acceleration; up to half the output rate, at most 1000 Hz.</source>
        <translation>由加速度计算的 %1 内速度有效值（mm/s）；上限为输出频率的一半，最高 1000 Hz。</translation>
    </message>
    <message>
        <source>%1 alarms since the start; click for the event log and the settings.</source>
        <translation>启动以来共 %1 次报警；点击查看事件记录和设置。</translation>
    </message>
    <message>
        <source>%1 on axis %2</source>
        <translation>%2 轴%1</translation>
    </message>
    <message>
        <source>%1: %2 mm/s RMS on %3 (%4, address %5).</source>
        <translation>%1：%2 mm/s 有效值，%3（%4，地址 %5）。</translation>
    </message>
    <message>
        <source>The trend cannot be read: %1</source>
        <translation>无法读取趋势：%1</translation>
    </message>
    <message>
        <source>No trend yet: it is written while the port is open.</source>
        <translation>尚无趋势：端口打开时写入。</translation>
    </message>
    <message>
        <source>No trend of this sensor yet.</source>
        <translation>尚无该传感器的趋势。</translation>
    </message>
    <message>
        <source>Nothing was recorded in this time.</source>
        <translation>此时段内无记录。</translation>
    </message>
    <message>
        <source>Raised</source>
        <translation>发生</translation>
    </message>
    <message>
        <source>Axis</source>
        <translation>轴</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>级别</translation>
    </message>
    <message>
        <source>Value (mm/s)</source>
        <translation>数值 (mm/s)</translation>
    </message>
    <message>
        <source>Cleared</source>
        <translation>解除</translation>
    </message>
    <message>
        <source>The alarms since the program started, newest first. The trend keeps every alarm: the Trend view marks them.</source>
        <translation>程序启动以来的报警，最新的在前。趋势保存所有报警，并在趋势视图中标出。</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Condition settings</source>
        <translation>机器状态设置</translation>
    </message>
    <message>
        <source>Judge the condition every second and keep the trend</source>
        <translation>每秒评判机器状态并保存趋势</translation>
    </message>
    <message>
        <source>Custom profile (mm/s RMS)</source>
        <translation>自定义标准 (mm/s 有效值)</translation>
    </message>
    <message>
        <source>Use these boundaries</source>
        <translation>使用这些边界</translation>
    </message>
    <message>
        <source>A/B:</source>
        <translation>A/B:</translation>
    </message>
    <message>
        <source>B/C:</source>
        <translation>B/C:</translation>
    </message>
    <message>
        <source>C/D:</source>
        <translation>C/D:</translation>
    </message>
    <message>
        <source>Alarms (each axis)</source>
        <translation>报警（每轴）</translation>
    </message>
    <message>
        <source>Alert at</source>
        <translation>预警值</translation>
    </message>
    <message>
        <source>Danger at</source>
        <translation>危险值</translation>
    </message>
    <message>
        <source>Hysteresis:</source>
        <translation>回差:</translation>
    </message>
    <message>
        <source>Delay:</source>
        <translation>延时:</translation>
    </message>
    <message>
        <source>A raised level clears below the level less this share of it.</source>
        <translation>报警在数值低于报警值减去此比例后解除。</translation>
    </message>
    <message>
        <source>A level must hold this long to be raised, and again to be cleared.</source>
        <translation>数值须持续此时间才触发报警，解除时同样。</translation>
    </message>
    <message>
        <source>A desktop notification when a level is entered</source>
        <translation>进入报警级别时发送桌面通知</translation>
    </message>
    <message>
        <source>the profile&apos;s B/C (%1 mm/s)</source>
        <translation>标准的 B/C (%1 mm/s)</translation>
    </message>
    <message>
        <source>the profile&apos;s C/D (%1 mm/s)</source>
        <translation>标准的 C/D (%1 mm/s)</translation>
    </message>
</context>
<context>
    <name>velmora::CAnalysisWindow</name>
    <message>
        <source>%1 - Velmora analysis</source>
        <translation>%1 - Velmora 分析</translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation>轴：</translation>
    </message>
    <message>
        <source>the whole recording</source>
        <translation>整个记录</translation>
    </message>
    <message>
        <source>Spectrum of the stretch</source>
        <translation>所选时段的频谱</translation>
    </message>
    <message>
        <source>Spectrogram</source>
        <translation>时频图</translation>
    </message>
    <message>
        <source>Statistics of the stretch</source>
        <translation>所选时段的统计</translation>
    </message>
    <message>
        <source>The ten highest peaks</source>
        <translation>最高的十个峰值</translation>
    </message>
    <message>
        <source>%1 rows, %2 rows/s, %3, %4 s</source>
        <translation>%1 行，%2 行/秒，%3，%4 秒</translation>
    </message>
    <message>
        <source>the unit changes within the recording: every value is shown in %1</source>
        <translation>记录中单位有变化：所有数值均以 %1 显示</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间 (s)</translation>
    </message>
    <message>
        <source>Acceleration (%1)</source>
        <translation>加速度 (%1)</translation>
    </message>
    <message>
        <source>Frequency (Hz)</source>
        <translation>频率 (Hz)</translation>
    </message>
    <message>
        <source>Axis</source>
        <translation>轴</translation>
    </message>
    <message>
        <source>Amplitude (%1)</source>
        <translation>幅值 (%1)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>&amp;Open recording...</source>
        <translation>打开记录(&amp;O)...</translation>
    </message>
    <message>
        <source>Open a recording in a window of its own</source>
        <translation>在新窗口中打开一个记录</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Export the stretch as &amp;CSV...</source>
        <translation>将所选时段导出为 &amp;CSV...</translation>
    </message>
    <message>
        <source>Export the stretch</source>
        <translation>导出所选时段</translation>
    </message>
    <message>
        <source>Export the &amp;statistics as CSV...</source>
        <translation>将统计导出为 CSV(&amp;S)...</translation>
    </message>
    <message>
        <source>Export the statistics</source>
        <translation>导出统计</translation>
    </message>
    <message>
        <source>Export the &amp;peaks as CSV...</source>
        <translation>将峰值导出为 CSV(&amp;P)...</translation>
    </message>
    <message>
        <source>Export the peaks</source>
        <translation>导出峰值</translation>
    </message>
    <message>
        <source>Export the charts as P&amp;NG...</source>
        <translation>将图表导出为 P&amp;NG...</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
    </message>
    <message>
        <source>Export the charts as P&amp;DF...</source>
        <translation>将图表导出为 P&amp;DF...</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF 文档 (*.pdf)</translation>
    </message>
    <message>
        <source>Export the charts as S&amp;VG...</source>
        <translation>将图表导出为 S&amp;VG...</translation>
    </message>
    <message>
        <source>SVG drawings (*.svg)</source>
        <translation>SVG 图形 (*.svg)</translation>
    </message>
    <message>
        <source>Export the charts</source>
        <translation>导出图表</translation>
    </message>
    <message>
        <source>Save every chart as a PNG picture</source>
        <translation>将所有图表保存为 PNG 图片</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Whole recording</source>
        <translation>整个记录(&amp;W)</translation>
    </message>
    <message>
        <source>Study the whole recording</source>
        <translation>分析整个记录</translation>
    </message>
    <message>
        <source>&amp;Cross-hair</source>
        <translation>十字光标(&amp;C)</translation>
    </message>
    <message>
        <source>Show the cross-hair and its readout</source>
        <translation>显示十字光标及其读数</translation>
    </message>
    <message>
        <source>&amp;Horizontal ruler</source>
        <translation>水平标尺(&amp;H)</translation>
    </message>
    <message>
        <source>Show a horizontal ruler to measure from</source>
        <translation>显示用于测量的水平标尺</translation>
    </message>
    <message>
        <source>&amp;Vertical ruler</source>
        <translation>垂直标尺(&amp;V)</translation>
    </message>
    <message>
        <source>Show a vertical ruler to measure from</source>
        <translation>显示用于测量的垂直标尺</translation>
    </message>
    <message>
        <source>Series %1</source>
        <translation>%1 轴曲线</translation>
    </message>
    <message>
        <source>Show or hide axis %1</source>
        <translation>显示或隐藏 %1 轴</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>频谱</translation>
    </message>
    <message>
        <source>Rectangular</source>
        <translation>矩形窗</translation>
    </message>
    <message>
        <source>Hann</source>
        <translation>汉宁窗</translation>
    </message>
    <message>
        <source>Flat-top</source>
        <translation>平顶窗</translation>
    </message>
    <message>
        <source>Window:</source>
        <translation>窗函数：</translation>
    </message>
    <message>
        <source>Segment:</source>
        <translation>分段：</translation>
    </message>
    <message>
        <source>Overlap:</source>
        <translation>重叠：</translation>
    </message>
    <message>
        <source>Acceleration</source>
        <translation>加速度</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Displacement</source>
        <translation>位移</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>显示：</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>Logarithmic</source>
        <translation>对数</translation>
    </message>
    <message>
        <source>Amplitude:</source>
        <translation>幅值：</translation>
    </message>
    <message>
        <source>Severity profile:</source>
        <translation>烈度标准：</translation>
    </message>
    <message>
        <source>Stretch %1 s to %2 s: %3 rows</source>
        <translation>时段 %1 秒至 %2 秒：%3 行</translation>
    </message>
    <message>
        <source>RMS (%1)</source>
        <translation>有效值 (%1)</translation>
    </message>
    <message>
        <source>Peak (%1)</source>
        <translation>峰值 (%1)</translation>
    </message>
    <message>
        <source>Peak-to-peak (%1)</source>
        <translation>峰峰值 (%1)</translation>
    </message>
    <message>
        <source>Crest factor</source>
        <translation>峰值因子</translation>
    </message>
    <message>
        <source>Kurtosis</source>
        <translation>峭度</translation>
    </message>
    <message>
        <source>Velocity RMS %1-%2 Hz (mm/s)</source>
        <translation>速度有效值 %1-%2 Hz (mm/s)</translation>
    </message>
    <message>
        <source>Velocity RMS (mm/s)</source>
        <translation>速度有效值 (mm/s)</translation>
    </message>
    <message>
        <source>Zone (%1)</source>
        <translation>区域 (%1)</translation>
    </message>
    <message>
        <source>The chart cannot be saved to %1.</source>
        <translation>图表无法保存到 %1。</translation>
    </message>
</context>
<context>
    <name>velmora::CRecordingOpener</name>
    <message>
        <source>Open recording</source>
        <translation>打开记录</translation>
    </message>
    <message>
        <source>Open a recording (CSV files or a traffic log) to study it in a window of its own; files can also be dropped on this window</source>
        <translation>打开一个记录（CSV 文件或通信日志），在新窗口中分析；也可以将文件拖放到本窗口</translation>
    </message>
    <message>
        <source>Recordings and traffic logs (*.csv *.txt *.log);;All files (*)</source>
        <translation>记录和通信日志 (*.csv *.txt *.log);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Reading %1 ...</source>
        <translation>正在读取 %1 ...</translation>
    </message>
    <message>
        <source>Reading %1 ... %2 rows</source>
        <translation>正在读取 %1 ... %2 行</translation>
    </message>
    <message>
        <source>opened on its own, not as part of one recording: %1</source>
        <translation>已单独打开，不作为同一记录的一部分：%1</translation>
    </message>
    <message>
        <source>The recording cannot be opened: %1</source>
        <translation>无法打开记录：%1</translation>
    </message>
    <message>
        <source>%1 holds no rows yet.</source>
        <translation>%1 中还没有数据行。</translation>
    </message>
</context>
<context>
    <name>velmora::CTrafficLogDialog</name>
    <message>
        <source>Decode a traffic log</source>
        <translation>解码通信日志</translation>
    </message>
    <message>
        <source>%1 is a traffic log. Say how it is to be decoded; its measurements are placed at the rate given, as the log has no time stamps.</source>
        <translation>%1 是一个通信日志。请指定解码方式；日志没有时间戳，测量值按给定的速率排列。</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>协议：</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>地址：</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>单位：</translation>
    </message>
    <message>
        <source>Rows per second:</source>
        <translation>每秒行数：</translation>
    </message>
</context>
</TS>
