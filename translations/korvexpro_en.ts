<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>kvx</name>
    <message>
        <source>读取数据单元</source>
        <translation>Data units read</translation>
    </message>
    <message>
        <source>写入数据单元</source>
        <translation>Data units written</translation>
    </message>
    <message>
        <source>主机读取命令计数</source>
        <translation>Host read commands</translation>
    </message>
    <message>
        <source>主机写入命令计数</source>
        <translation>Host write commands</translation>
    </message>
    <message>
        <source>控制器忙碌时间</source>
        <translation>Controller busy time</translation>
    </message>
    <message>
        <source>通电周期计数</source>
        <translation>Power cycle count</translation>
    </message>
    <message>
        <source>累计通电时间计数</source>
        <translation>Power-on hours count</translation>
    </message>
    <message>
        <source>不安全关机计数</source>
        <translation>Unsafe shutdowns</translation>
    </message>
    <message>
        <source>严重警告</source>
        <translation>Critical warning</translation>
    </message>
    <message>
        <source>综合温度</source>
        <translation>Composite temperature</translation>
    </message>
    <message>
        <source>可用备用空间</source>
        <translation>Available spare</translation>
    </message>
    <message>
        <source>已用寿命百分比</source>
        <translation>Percentage used</translation>
    </message>
    <message>
        <source>介质与数据完整性错误</source>
        <translation>Media and data integrity errors</translation>
    </message>
    <message>
        <source>错误日志条目数</source>
        <translation>Error log entries</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>好</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>此处无属性</source>
        <translation>No attribute here</translation>
    </message>
    <message>
        <source>底层数据读取错误率</source>
        <translation>Raw read error rate</translation>
    </message>
    <message>
        <source>数据吞吐性能</source>
        <translation>Throughput performance</translation>
    </message>
    <message>
        <source>马达旋转到标准转速所需时间</source>
        <translation>Spin-up time</translation>
    </message>
    <message>
        <source>马达启动/停止计数</source>
        <translation>Start/stop count</translation>
    </message>
    <message>
        <source>重映射扇区计数</source>
        <translation>Reallocated sector count</translation>
    </message>
    <message>
        <source>寻道错误率</source>
        <translation>Seek error rate</translation>
    </message>
    <message>
        <source>寻道时间性能</source>
        <translation>Seek time performance</translation>
    </message>
    <message>
        <source>马达重试计数</source>
        <translation>Spin retry count</translation>
    </message>
    <message>
        <source>校准重试计数</source>
        <translation>Calibration retry count</translation>
    </message>
    <message>
        <source>软件读取错误率</source>
        <translation>Soft read error rate</translation>
    </message>
    <message>
        <source>气流温度</source>
        <translation>Airflow temperature</translation>
    </message>
    <message>
        <source>振动感测错误率</source>
        <translation>G-sense error rate</translation>
    </message>
    <message>
        <source>断电磁头缩回计数</source>
        <translation>Power-off retract count</translation>
    </message>
    <message>
        <source>磁头伸出周期计数</source>
        <translation>Load cycle count</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>硬件 ECC 校正</source>
        <translation>Hardware ECC recovered</translation>
    </message>
    <message>
        <source>重新映射的扇区事件计数</source>
        <translation>Reallocation event count</translation>
    </message>
    <message>
        <source>当前待映射的扇区数</source>
        <translation>Current pending sector count</translation>
    </message>
    <message>
        <source>脱机无法校正的扇区数</source>
        <translation>Offline uncorrectable sector count</translation>
    </message>
    <message>
        <source>Ultra DMA CRC 错误计数</source>
        <translation>Ultra DMA CRC error count</translation>
    </message>
    <message>
        <source>写入错误率</source>
        <translation>Write error rate</translation>
    </message>
    <message>
        <source>已检测热骚动计数器</source>
        <translation>Detected TA counter</translation>
    </message>
    <message>
        <source>已增加热骚动计数器</source>
        <translation>TA increase count</translation>
    </message>
    <message>
        <source>磁头偏出取消</source>
        <translation>Run out cancel</translation>
    </message>
    <message>
        <source>软件 ECC 校正</source>
        <translation>Soft ECC correction</translation>
    </message>
    <message>
        <source>过热数据丢失率</source>
        <translation>Thermal asperity rate</translation>
    </message>
    <message>
        <source>磁头悬浮高度</source>
        <translation>Flying height</translation>
    </message>
    <message>
        <source>S高电流使马达快速旋转</source>
        <translation>Spin high current</translation>
    </message>
    <message>
        <source>马达旋转蜂音</source>
        <translation>Spin buzz</translation>
    </message>
    <message>
        <source>脱机寻道性能</source>
        <translation>Offline seek performance</translation>
    </message>
    <message>
        <source>盘体偏移</source>
        <translation>Disk shift</translation>
    </message>
    <message>
        <source>磁头已伸出时间</source>
        <translation>Loaded hours</translation>
    </message>
    <message>
        <source>磁头伸出／缩回重试计数</source>
        <translation>Load/unload retry count</translation>
    </message>
    <message>
        <source>磁头伸出摩擦力</source>
        <translation>Load friction</translation>
    </message>
    <message>
        <source>磁头伸出／缩回周期计数</source>
        <translation>Load/unload cycle count</translation>
    </message>
    <message>
        <source>磁头伸出时间</source>
        <translation>Load-in time</translation>
    </message>
    <message>
        <source>转矩扩大计数</source>
        <translation>Torque amplification count</translation>
    </message>
    <message>
        <source>断电磁头缩回周期</source>
        <translation>Power-off retract cycle</translation>
    </message>
    <message>
        <source>巨磁阻磁头振幅</source>
        <translation>GMR head amplitude</translation>
    </message>
    <message>
        <source>磁头悬浮时间</source>
        <translation>Head flying hours</translation>
    </message>
    <message>
        <source>读取错误重试率</source>
        <translation>Read error retry rate</translation>
    </message>
    <message>
        <source>(未知的属性)</source>
        <translation>(unknown attribute)</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>没有找到磁盘</source>
        <translation>No disk found</translation>
    </message>
    <message>
        <source>需要管理员权限：请用 sudo 或 pkexec 运行</source>
        <translation>Administrator rights needed: run it with sudo or pkexec</translation>
    </message>
    <message>
        <source>全零填充</source>
        <translation>Zero fill</translation>
    </message>
    <message>
        <source>随机填充</source>
        <translation>Random fill</translation>
    </message>
    <message>
        <source>磁盘已不可访问（已移除或断开），删除中止。</source>
        <translation>The disk can no longer be reached (removed or disconnected); the erase was stopped.</translation>
    </message>
    <message>
        <source>磁盘正在使用中，删除中止。未写入任何数据。</source>
        <translation>The disk is in use; the erase was stopped. Nothing was written.</translation>
    </message>
    <message>
        <source>没有磁盘，无法扫描！</source>
        <translation>No disk: cannot scan!</translation>
    </message>
    <message>
        <source>磁盘无法打开，无法扫描！</source>
        <translation>The disk cannot be opened: cannot scan!</translation>
    </message>
    <message>
        <source>磁盘为空，无法扫描！</source>
        <translation>The disk is empty: cannot scan!</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Cannot be read</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>最差</source>
        <translation>Worst</translation>
    </message>
    <message>
        <source>门限值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>48位寻址</source>
        <translation>48-bit addressing</translation>
    </message>
    <message>
        <source>预先读取</source>
        <translation>Read look-ahead</translation>
    </message>
    <message>
        <source>写入缓存</source>
        <translation>Write cache</translation>
    </message>
    <message>
        <source>主保护区域</source>
        <translation>Host protected area</translation>
    </message>
    <message>
        <source>设备配置覆盖</source>
        <translation>Config overlay (DCO)</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>自动噪音管理</source>
        <translation>Acoustic mgmt (AAM)</translation>
    </message>
    <message>
        <source>电源管理</source>
        <translation>Power management</translation>
    </message>
    <message>
        <source>高级电源管理</source>
        <translation>Advanced PM (APM)</translation>
    </message>
    <message>
        <source>接口电源管理</source>
        <translation>Link power mgmt</translation>
    </message>
    <message>
        <source>待机时通电</source>
        <translation>Power-up in standby</translation>
    </message>
    <message>
        <source>安全模式</source>
        <translation>Security mode</translation>
    </message>
    <message>
        <source>原生指令序列 (NCQ)</source>
        <translation>Native queuing (NCQ)</translation>
    </message>
    <message>
        <source>卷标</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>容量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>剩余</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>占用</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>文件系统</source>
        <translation>File system</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>写入功能关闭。
如果要打开写入功能，请删除所有分区。
 请查看手册获得更多的支持信息。</source>
        <translation>Writing is turned off.
To turn it on, delete all partitions.
See the manual for more information.</translation>
    </message>
    <message>
        <source>警告！
这个过程会移动磁盘上所有数据！
是否决定继续？</source>
        <translation>Warning!
This destroys all data on the disk!
Do you want to continue?</translation>
    </message>
    <message>
        <source>错误！</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>警告！</source>
        <translation>Warning!</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>512 字节</source>
        <translation>512 bytes</translation>
    </message>
    <message>
        <source>基准</source>
        <translation>Benchmark</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>错误扫描</source>
        <translation>Error Scan</translation>
    </message>
    <message>
        <source>文件夹占用率</source>
        <translation>Folder Usage</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>文件基准</source>
        <translation>File Benchmark</translation>
    </message>
    <message>
        <source>磁盘监视器</source>
        <translation>Disk Monitor</translation>
    </message>
    <message>
        <source>UDMA 模式</source>
        <translation>UDMA mode</translation>
    </message>
    <message>
        <source>Multiword DMA 模式</source>
        <translation>Multiword DMA mode</translation>
    </message>
    <message>
        <source>DMA 模式</source>
        <translation>DMA mode</translation>
    </message>
    <message>
        <source>PIO 模式</source>
        <translation>PIO mode</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>磁盘太小，无法测试！
至少需要 %1 MB。</source>
        <translation>The disk is too small to test!
It needs at least %1 MB.</translation>
    </message>
    <message>
        <source>MB/秒</source>
        <translation>MB/s</translation>
    </message>
    <message>
        <source>KB/秒</source>
        <translation>KB/s</translation>
    </message>
    <message>
        <source>%1/秒</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>开始 %1 删除</source>
        <translation>%1 erase started</translation>
    </message>
    <message>
        <source>通过 %1</source>
        <translation>Pass %1</translation>
    </message>
    <message>
        <source>错误：%1</source>
        <translation>Errors: %1</translation>
    </message>
    <message>
        <source>时间：%1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <source>全部时间：%1</source>
        <translation>Total time: %1</translation>
    </message>
    <message>
        <source>开始校验</source>
        <translation>Verification started</translation>
    </message>
    <message>
        <source>校验通过</source>
        <translation>Verification passed</translation>
    </message>
    <message>
        <source>校验错误：%1</source>
        <translation>Verification errors: %1</translation>
    </message>
    <message>
        <source>错误在： %1 MB (LBA %2)</source>
        <translation>Error at: %1 MB (LBA %2)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1，%2 个文件，%3 个文件夹</source>
        <translation>%1, %2 files, %3 folders</translation>
    </message>
    <message>
        <source>，%1 个文件夹无法读取</source>
        <translation>, %1 folders could not be read</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>错误 %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>扫描未完成：%1</source>
        <translation>Scan not finished: %1</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>reading</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>writing</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>using</translation>
    </message>
    <message>
        <source>（PID %1）</source>
        <translation> (PID %1)</translation>
    </message>
    <message>
        <source>（PID %1，%2）</source>
        <translation> (PID %1, %2)</translation>
    </message>
    <message>
        <source>另一个 Korvex 进程%1正在%2此磁盘，测试无法开始。</source>
        <translation>Another Korvex process%1 is %2 this disk; the test cannot start.</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>通电时间</source>
        <translation>Power-on hours</translation>
    </message>
    <message>
        <source>首个错误 LBA</source>
        <translation>First error LBA</translation>
    </message>
    <message>
        <source>%1（独占）</source>
        <translation>%1 (captive)</translation>
    </message>
    <message>
        <source>队列</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>命令 ID</source>
        <translation>Command ID</translation>
    </message>
    <message>
        <source>命令时间 (ms)</source>
        <translation>Command time (ms)</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>离线收集</source>
        <translation>Offline collection</translation>
    </message>
    <message>
        <source>短时</source>
        <translation>Short</translation>
    </message>
    <message>
        <source>扩展</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source>运输</source>
        <translation>Conveyance</translation>
    </message>
    <message>
        <source>选择性</source>
        <translation>Selective</translation>
    </message>
    <message>
        <source>厂商专用</source>
        <translation>Vendor specific</translation>
    </message>
    <message>
        <source>完成，无错误</source>
        <translation>Completed without error</translation>
    </message>
    <message>
        <source>被主机中止</source>
        <translation>Aborted by the host</translation>
    </message>
    <message>
        <source>被中断</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>致命错误</source>
        <translation>Fatal error</translation>
    </message>
    <message>
        <source>失败（未知部件）</source>
        <translation>Failed (unknown element)</translation>
    </message>
    <message>
        <source>失败（电气部件）</source>
        <translation>Failed (electrical element)</translation>
    </message>
    <message>
        <source>失败（伺服/寻道部件）</source>
        <translation>Failed (servo/seek element)</translation>
    </message>
    <message>
        <source>失败（读取部件）</source>
        <translation>Failed (read element)</translation>
    </message>
    <message>
        <source>失败（搬运损伤）</source>
        <translation>Failed (handling damage)</translation>
    </message>
    <message>
        <source>失败（测试分段）</source>
        <translation>Failed (test segment)</translation>
    </message>
    <message>
        <source>进行中</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>未选择磁盘</source>
        <translation>No disk selected</translation>
    </message>
    <message>
        <source>无法读取 SMART 数据</source>
        <translation>The SMART data cannot be read</translation>
    </message>
    <message>
        <source>此磁盘不支持 SMART</source>
        <translation>This disk does not support SMART</translation>
    </message>
    <message>
        <source>此磁盘不回应 ATA 命令（USB 桥接、SCSI 磁盘或映像文件），没有 SMART 数据</source>
        <translation>This disk answers no ATA commands (USB bridge, SCSI disk or image file): no SMART data</translation>
    </message>
    <message>
        <source>剩余 %1%</source>
        <translation>%1% left</translation>
    </message>
    <message>
        <source>正在中止…</source>
        <translation>Aborting…</translation>
    </message>
    <message>
        <source>已发出中止命令，等待驱动器结束自检</source>
        <translation>Abort sent; waiting for the drive to end its self-test</translation>
    </message>
    <message>
        <source>剩余约 %1 分钟</source>
        <translation>About %1 min left</translation>
    </message>
    <message>
        <source>%1自检进行中，%2；退出程序不会中止驱动器的自检</source>
        <translation>%1 self-test under way, %2; exiting the program does not stop the drive&apos;s self-test</translation>
    </message>
    <message>
        <source>自检中，%1</source>
        <translation>Self-test, %1</translation>
    </message>
    <message>
        <source>驱动器正在自检，%1</source>
        <translation>The drive runs a self-test, %1</translation>
    </message>
    <message>
        <source>无法读取自检日志</source>
        <translation>Self-test log unreadable</translation>
    </message>
    <message>
        <source>尚无自检记录</source>
        <translation>No self-test yet</translation>
    </message>
    <message>
        <source>驱动器的自检日志中没有记录</source>
        <translation>The drive&apos;s self-test log has no entries</translation>
    </message>
    <message>
        <source>上次：%1</source>
        <translation>Last: %1</translation>
    </message>
    <message>
        <source>上次自检：%1，%2，首个错误 LBA %3</source>
        <translation>Last self-test: %1, %2, first error at LBA %3</translation>
    </message>
    <message>
        <source>上次自检：%1，%2</source>
        <translation>Last self-test: %1, %2</translation>
    </message>
    <message>
        <source>此驱动器不支持自检</source>
        <translation>This drive has no self-tests</translation>
    </message>
    <message>
        <source>%1 写入</source>
        <translation>%1 write</translation>
    </message>
    <message>
        <source>%1 读取</source>
        <translation>%1 read</translation>
    </message>
    <message>
        <source>队列深度</source>
        <translation>Queue Depth</translation>
    </message>
    <message>
        <source>平均 %1</source>
        <translation>Average %1</translation>
    </message>
    <message>
        <source>损坏块：%1</source>
        <translation>Damaged blocks: %1</translation>
    </message>
    <message>
        <source>%1，%2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>重映射扇区数自上次运行以来由 %1 增至 %2</source>
        <translation>Reallocated sectors grew from %1 to %2 since the last run</translation>
    </message>
    <message>
        <source>待映射扇区数自上次运行以来由 %1 增至 %2</source>
        <translation>Pending sectors grew from %1 to %2 since the last run</translation>
    </message>
    <message>
        <source>无法校正的错误数自上次运行以来由 %1 增至 %2</source>
        <translation>Uncorrectable errors grew from %1 to %2 since the last run</translation>
    </message>
    <message>
        <source>已用寿命自上次运行以来由 %1% 跳至 %2%</source>
        <translation>Percentage used jumped from %1% to %2% since the last run</translation>
    </message>
    <message>
        <source>平均读取速度 %2 低于以往运行中位数 %1 的 80%</source>
        <translation>Average read rate %2 is below 80% of the earlier runs&apos; median of %1</translation>
    </message>
    <message>
        <source>损坏块数自上次扫描以来由 %1 增至 %2</source>
        <translation>Damaged blocks grew from %1 to %2 since the last scan</translation>
    </message>
    <message>
        <source>不保存历史记录</source>
        <translation>No history is kept</translation>
    </message>
    <message>
        <source>尚无此磁盘的历史记录</source>
        <translation>No history of this disk yet</translation>
    </message>
    <message>
        <source>与以往相比没有变差</source>
        <translation>Nothing has got worse than before</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>另有 %1 处更早的变差</source>
        <translation>%1 earlier ones got worse too</translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
</context>
<context>
    <name>kvx::CBenchmark</name>
    <message>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>读取错误！ 
测试中止。</source>
        <translation>Read error!
The test was stopped.</translation>
    </message>
    <message>
        <source>磁盘已不可访问（已移除或断开），测试中止。</source>
        <translation>The disk can no longer be reached (removed or disconnected); the test was stopped.</translation>
    </message>
    <message>
        <source>磁盘正在使用中，测试中止。未写入任何数据。</source>
        <translation>The disk is in use; the test was stopped. Nothing was written.</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>&amp;Read</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>传输速率</source>
        <translation>Transfer rate</translation>
    </message>
    <message>
        <source>最低</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最高</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>平均：</source>
        <translation>Average:</translation>
    </message>
    <message>
        <source>存取时间：</source>
        <translation>Access time:</translation>
    </message>
    <message>
        <source>突发传输速率</source>
        <translation>Burst rate</translation>
    </message>
    <message>
        <source>CPU 占用率</source>
        <translation>CPU usage</translation>
    </message>
</context>
<context>
    <name>kvx::CDestroyer</name>
    <message>
        <source>速度：</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>位置：</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>错误：</source>
        <translation>Errors:</translation>
    </message>
    <message>
        <source>过去：</source>
        <translation>Elapsed:</translation>
    </message>
    <message>
        <source>进度：</source>
        <translation>Progress:</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>磁盘为空，无法删除！</source>
        <translation>The disk is empty: cannot erase!</translation>
    </message>
    <message>
        <source>无法分配删除缓冲区，删除未开始！</source>
        <translation>Cannot allocate the erase buffer; the erase did not start!</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>&amp;Verify</translation>
    </message>
    <message>
        <source>通过：</source>
        <translation>Pass:</translation>
    </message>
    <message>
        <source>大块</source>
        <translation>&amp;Large blocks</translation>
    </message>
    <message>
        <source>每次写入 1 MB，4 个同时进行</source>
        <translation>Writes 1 MB at a time, 4 at once</translation>
    </message>
</context>
<context>
    <name>kvx::CDriveLogDialog</name>
    <message>
        <source>自检日志：此驱动器不支持自检</source>
        <translation>Self-test log: this drive has no self-tests</translation>
    </message>
    <message>
        <source>自检日志：无法读取</source>
        <translation>Self-test log: cannot be read</translation>
    </message>
    <message>
        <source>自检日志：%1 项（最新的在前）</source>
        <translation>Self-test log: %1 entries (newest first)</translation>
    </message>
    <message>
        <source>错误日志：驱动器没有错误日志，或无法读取</source>
        <translation>Error log: the drive has none, or it cannot be read</translation>
    </message>
    <message>
        <source>错误日志：驱动器共记录 %1 个错误，保留 %2 条（最新的在前）</source>
        <translation>Error log: the drive counted %1 errors and keeps %2 (newest first)</translation>
    </message>
    <message>
        <source>驱动器日志</source>
        <translation>Drive logs</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>kvx::CErrorScan</name>
    <message>
        <source>损坏的块</source>
        <translation>Damaged blocks</translation>
    </message>
    <message>
        <source>扫描速度</source>
        <translation>Scan speed</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>已过去的时间</source>
        <translation>Elapsed time</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>无法分配扫描缓冲区，扫描未开始！</source>
        <translation>Cannot allocate the scan buffer; the scan did not start!</translation>
    </message>
    <message>
        <source>磁盘已不可访问（已移除或断开），扫描中止。</source>
        <translation>The disk can no longer be reached (removed or disconnected); the scan was stopped.</translation>
    </message>
    <message>
        <source>快速扫描</source>
        <translation>&amp;Quick scan</translation>
    </message>
    <message>
        <source>图例</source>
        <translation>Legend</translation>
    </message>
    <message>
        <source>好</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>损坏</source>
        <translation>Damaged</translation>
    </message>
    <message>
        <source>大块</source>
        <translation>&amp;Large blocks</translation>
    </message>
    <message>
        <source>每次读取 1 MB，4 个同时进行（快速扫描时不用）</source>
        <translation>Reads 1 MB at a time, 4 at once (not in a quick scan)</translation>
    </message>
</context>
<context>
    <name>kvx::CFileBenchChart</name>
    <message>
        <source>MB/秒</source>
        <translation>MB/s</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>kvx::CFileTest</name>
    <message>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>输入/输出错误！
测试终止！</source>
        <translation>Input/output error!
The test was stopped!</translation>
    </message>
    <message>
        <source>此卷的文件系统不能绕过缓存直接读写，
测得的不会是磁盘的速度。
测试终止！</source>
        <translation>This volume&apos;s file system cannot read and write around the cache,
so the speed measured would not be the disk&apos;s.
The test was stopped!</translation>
    </message>
    <message>
        <source>此磁盘没有已挂载的卷，无法测试。</source>
        <translation>This disk has no mounted volume to test.</translation>
    </message>
    <message>
        <source>驱动器</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>文件长度</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>延迟</source>
        <translation>Delay</translation>
    </message>
</context>
<context>
    <name>kvx::CFolderView</name>
    <message>
        <source>扫描</source>
        <translation>&amp;Scan</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>没有找到文件</source>
        <translation>No files found</translation>
    </message>
</context>
<context>
    <name>kvx::CHealth</name>
    <message>
        <source>通电时间：</source>
        <translation>Power-on time:</translation>
    </message>
    <message>
        <source>健康状态：</source>
        <translation>Health status:</translation>
    </message>
    <message>
        <source>短时自检</source>
        <translation>&amp;Short</translation>
    </message>
    <message>
        <source>扩展自检</source>
        <translation>&amp;Extended</translation>
    </message>
    <message>
        <source>运输自检</source>
        <translation>&amp;Conveyance</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>日志…</source>
        <translation>&amp;Logs…</translation>
    </message>
    <message>
        <source>中止驱动器正在进行的自检</source>
        <translation>Abort the drive&apos;s self-test under way</translation>
    </message>
    <message>
        <source>驱动器拒绝中止自检。</source>
        <translation>The drive refused to abort its self-test.</translation>
    </message>
    <message>
        <source>自检失败：%1</source>
        <translation>Self-test failed: %1</translation>
    </message>
    <message>
        <source>驱动器的%1自检在程序结束后继续进行，结果记入驱动器的自检日志。</source>
        <translation>The drive&apos;s %1 self-test goes on after the program ends; its result goes into the drive&apos;s self-test log.</translation>
    </message>
</context>
<context>
    <name>kvx::CHistory</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>温度（℉）</source>
        <translation>Temperature (℉)</translation>
    </message>
    <message>
        <source>温度（℃）</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>读取基准曲线（MB/秒）</source>
        <translation>Read benchmark curves (MB/s)</translation>
    </message>
    <message>
        <source>原始值</source>
        <translation>Raw value</translation>
    </message>
</context>
<context>
    <name>kvx::CHistoryChart</name>
    <message>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
</context>
<context>
    <name>kvx::CInfo</name>
    <message>
        <source>固件版本：</source>
        <translation>Firmware:</translation>
    </message>
    <message>
        <source>序列号：</source>
        <translation>Serial:</translation>
    </message>
    <message>
        <source>容量：</source>
        <translation>Capacity:</translation>
    </message>
    <message>
        <source>缓存：</source>
        <translation>Buffer:</translation>
    </message>
    <message>
        <source>标准：</source>
        <translation>Standard:</translation>
    </message>
    <message>
        <source>支持：</source>
        <translation>Supported:</translation>
    </message>
    <message>
        <source>目前：</source>
        <translation>Current:</translation>
    </message>
    <message>
        <source>支持特性</source>
        <translation>Supported features</translation>
    </message>
    <message>
        <source>链路：</source>
        <translation>Link:</translation>
    </message>
</context>
<context>
    <name>kvx::CMainDialog</name>
    <message>
        <source>Korvex 专业版 v3.00 - 硬盘工具</source>
        <translation>Korvex Pro v3.00 - Hard Disk Utility</translation>
    </message>
    <message>
        <source>复制信息到剪贴板</source>
        <translation>Copy the information to the clipboard</translation>
    </message>
    <message>
        <source>复制截图到剪贴板</source>
        <translation>Copy a screenshot to the clipboard</translation>
    </message>
    <message>
        <source>保存屏幕截图</source>
        <translation>Save a screenshot</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Minimize to the notification area</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>选择的驱动器不存在</source>
        <translation>The selected drive does not exist</translation>
    </message>
    <message>
        <source>便携的网络图像文件格式(*.png)</source>
        <translation>Portable Network Graphics (*.png)</translation>
    </message>
    <message>
        <source>(&amp;A)关于 Korvex 专业版...</source>
        <translation>&amp;About Korvex Pro...</translation>
    </message>
    <message>
        <source>关于 Korvex 专业版</source>
        <translation>About Korvex Pro</translation>
    </message>
    <message>
        <source>Korvex 专业版 v3.00</source>
        <translation>Korvex Pro v3.00</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Korvex 专业版 帮助</source>
        <translation>Korvex Pro Help</translation>
    </message>
</context>
<context>
    <name>kvx::CMonitor</name>
    <message>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>速度：</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>最高：</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>输入/输出：</source>
        <translation>I/O:</translation>
    </message>
    <message>
        <source>全部磁盘</source>
        <translation>&amp;All disks</translation>
    </message>
</context>
<context>
    <name>kvx::COptionsSheet</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>General</translation>
    </message>
    <message>
        <source>基准</source>
        <translation>Benchmark</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
</context>
<context>
    <name>kvx::COptions_BasicTests</name>
    <message>
        <source>传输速率</source>
        <translation>Transfer rate</translation>
    </message>
    <message>
        <source>测试速度/准确性</source>
        <translation>&amp;Test speed/accuracy</translation>
    </message>
    <message>
        <source>快速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>准确性</source>
        <translation>Accurate</translation>
    </message>
    <message>
        <source>块大小</source>
        <translation>&amp;Block size</translation>
    </message>
</context>
<context>
    <name>kvx::COptions_General</name>
    <message>
        <source>启动时最小化</source>
        <translation>Start &amp;minimized</translation>
    </message>
    <message>
        <source>随系统启动</source>
        <translation>&amp;Start with the system</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Interface &amp;language</translation>
    </message>
    <message>
        <source>按系统区域设置</source>
        <translation>As the system locale</translation>
    </message>
    <message>
        <source>新的界面语言在下次启动时生效。</source>
        <translation>A new interface language takes effect at the next start.</translation>
    </message>
    <message>
        <source>Error changing setting</source>
        <translation>Error changing setting</translation>
    </message>
</context>
<context>
    <name>kvx::COptions_Temperature</name>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>摄氏</source>
        <translation>&amp;Celsius</translation>
    </message>
    <message>
        <source>华氏</source>
        <translation>&amp;Fahrenheit</translation>
    </message>
    <message>
        <source>两种单位都显示在主窗口</source>
        <translation>Show &amp;both units in the main window</translation>
    </message>
    <message>
        <source>在任务栏显示温度</source>
        <translation>Show the &amp;temperature in the taskbar</translation>
    </message>
    <message>
        <source>字体色彩 - 普通温度</source>
        <translation>Text colour - normal temperature</translation>
    </message>
    <message>
        <source>字体色彩 - 临界温度</source>
        <translation>Text colour - critical temperature</translation>
    </message>
    <message>
        <source>临界温度</source>
        <translation>C&amp;ritical temperature</translation>
    </message>
    <message>
        <source>升高临界温度</source>
        <translation>Raise the critical temperature</translation>
    </message>
    <message>
        <source>降低临界温度</source>
        <translation>Lower the critical temperature</translation>
    </message>
    <message>
        <source>请输入一个介于 0 和 300 之间的整数。</source>
        <translation>Please enter an integer between 0 and 300.</translation>
    </message>
</context>
<context>
    <name>kvx::CProfiles</name>
    <message>
        <source>开始</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>最大 µs</source>
        <translation>max µs</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>也写入</source>
        <translation>Also &amp;write</translation>
    </message>
    <message>
        <source>测试文件总是写入；整个磁盘只在其上没有任何内容时写入</source>
        <translation>A test file is always written; a whole disk only when nothing is on it</translation>
    </message>
    <message>
        <source>整个磁盘</source>
        <translation>Whole disk</translation>
    </message>
    <message>
        <source>输入/输出错误！
测试终止！</source>
        <translation>Input/output error!
The test was stopped!</translation>
    </message>
</context>
<context>
    <name>kvx::CRateHistoryGraph</name>
    <message>
        <source>KB/秒</source>
        <translation>KB/s</translation>
    </message>
</context>
<context>
    <name>kvx::CSpeedGraph</name>
    <message>
        <source>MB/秒</source>
        <translation>MB/s</translation>
    </message>
</context>
<context>
    <name>kvx::CTools</name>
    <message>
        <source>AAM 设置错误</source>
        <translation>AAM setting error</translation>
    </message>
    <message>
        <source>读取错误！ 
测试中止。</source>
        <translation>Read error!
The test was stopped.</translation>
    </message>
    <message>
        <source>AAM 未打开或当前值无效：
扫描后无法恢复原值。</source>
        <translation>AAM is off or its current value is not valid:
the original value could not be restored after the sweep.</translation>
    </message>
    <message>
        <source>扫描</source>
        <translation>S&amp;weep</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>&amp;Enabled</translation>
    </message>
    <message>
        <source>低噪音 (128)</source>
        <translation>Quiet (128)</translation>
    </message>
    <message>
        <source>高性能 (254)</source>
        <translation>Fast (254)</translation>
    </message>
    <message>
        <source>新值</source>
        <translation>New value</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>S&amp;et</translation>
    </message>
    <message>
        <source>当前值：</source>
        <translation>Current value:</translation>
    </message>
    <message>
        <source>缺省值：</source>
        <translation>Default value:</translation>
    </message>
    <message>
        <source>平均存取时间：</source>
        <translation>Average access time:</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>&amp;Test</translation>
    </message>
</context>
<context>
    <name>kvx::CTrayIcon</name>
    <message>
        <source>温度：</source>
        <translation>Temperature: </translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>临界硬盘温度</source>
        <translation>Critical disk temperature</translation>
    </message>
</context>
<context>
    <name>kvx::CTreePropSheet</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>选项页</source>
        <translation>Option pages</translation>
    </message>
</context>
<context>
    <name>kvx::CWriteWarningDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>运行写入测试</source>
        <translation>Run the write test</translation>
    </message>
</context>
<context>
    <name>kvx::FolderTreeModel</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
</context>
</TS>
