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
