#include "midi/MidiConnection.h"

#include "core/ProductSettings.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace notara::midi {

namespace {

// Leading and trailing blanks and control characters, as a name is trimmed.
QString trimmedName(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= ' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

} // namespace

bool isServicePort(const QString& name)
{
    // Through ports echo what others send; on ALSA the first input is nearly
    // always one. A bridge into JACK keeps the words inside a longer name.
    if (name.contains(QLatin1String("midi through"), Qt::CaseInsensitive))
        return true;
    const QString client = name.section(QLatin1Char(':'), 0, 0);
    if (client.startsWith(QLatin1String("Notara")))
        return true;
    // RtMidi names an ALSA port "client:port client_id:port_id"; client 0 is
    // the sequencer itself.
    static const QRegularExpression alsaAddress(QStringLiteral(" (\\d+):\\d+$"));
    const QRegularExpressionMatch address = alsaAddress.match(name);
    if (address.hasMatch() && address.captured(1).toInt() == 0)
        return true;
    // JACK's own hardware client is "system", in small letters.
    const QString port = name.section(QLatin1Char(':'), 1);
    return client == QLatin1String("System")
        && (port.startsWith(QLatin1String("Timer")) || port.startsWith(QLatin1String("Announce")));
}

MidiConnection::MidiConnection(MidiInputPort& input, MidiOutputPort& output, MidiConnectionView& view)
    : m_input(input)
    , m_output(output)
    , m_view(view)
{
}

// The status line's texts; the sales contact is a product setting.
QString MidiConnection::noKeyboardText()
{
    return QCoreApplication::translate("notara::midi::MidiConnection", "未检测到MIDI键盘，您可以联系旺旺:%1购买一个便携的MIDI键盘！")
        .arg(QString::fromUtf8(product::SalesContact));
}

QString MidiConnection::connectedText()
{
    return QCoreApplication::translate("notara::midi::MidiConnection", "MIDI键盘连接正常，您可以直接用手卷钢琴等MIDI键盘输入");
}

QString MidiConnection::removedText()
{
    return QCoreApplication::translate("notara::midi::MidiConnection",
                                       "MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:%1！")
        .arg(QString::fromUtf8(product::SalesContact));
}

QString MidiConnection::openFailedText()
{
    return QCoreApplication::translate("notara::midi::MidiConnection", "Open MIDI Device failed, Please check configuration!");
}

bool MidiConnection::outputOpen() const
{
    return m_output.isOpen();
}

void MidiConnection::listDevices()
{
    const int inputCount = m_input.deviceCount();
    m_inputs = {};
    for (int i = 0; i < inputCount; ++i) {
        m_input.close();
        m_input.setDeviceId(i);
        m_inputs.names << m_input.productName();
    }
    const auto keyboard = std::find_if_not(m_inputs.names.cbegin(), m_inputs.names.cend(), isServicePort);
    m_inputs.selected = keyboard == m_inputs.names.cend() ? -1 : static_cast<int>(keyboard - m_inputs.names.cbegin());
    if (!inputPresent())
        m_view.setMidiStatus(noKeyboardText());

    // The output is listed without being closed: closing it would stop the
    // built-in synthesizer's sound at every auto-connect tick.
    m_outputs = {};
    m_outputs.names = m_output.deviceNames();
    int chosen = 0;
    for (int i = 0; i < m_outputs.names.size(); ++i) {
        if (m_outputs.names[i].contains(QStringLiteral("microsoft gs"), Qt::CaseInsensitive))
            chosen = i;
    }
    m_outputs.selected = m_outputs.names.isEmpty() ? -1 : chosen;
}

void MidiConnection::connectDevices()
{
    if (!m_inputs.selectedText().isEmpty() && inputPresent()) {
        m_input.setProductName(m_inputs.selectedText());
        m_input.open();
        m_input.start();
        m_view.setMidiStatus(connectedText());
    }
    const QString output = m_outputs.selectedText();
    if (!trimmedName(output).isEmpty()) {
        // The output in use is kept, and with it the synthesizer's sound.
        if (m_output.isOpen() && m_output.productName() == output)
            return;
        m_output.close();
        m_output.setProductName(output);
        if (!m_output.open())
            m_view.showOpenFailed();
    }
}

void MidiConnection::disconnectDevices()
{
    if (m_output.isOpen()) {
        m_output.close();
        m_view.setMidiStatus(removedText());
    }
    m_input.close();
}

} // namespace notara::midi
