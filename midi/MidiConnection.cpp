#include "midi/MidiConnection.h"

#include "app/ProductSettings.h"
#include "drill/DrillState.h"
#include "midi/MidiPorts.h"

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

MidiConnection::MidiConnection(drill::DrillState& state, TMidiInput& input, TMidiOutput& output,
                               MidiConnectionView& view)
    : m_state(state)
    , m_input(input)
    , m_output(output)
    , m_view(view)
{
}

QString MidiConnection::noKeyboardText()
{
    return QStringLiteral("未检测到MIDI键盘，您可以联系旺旺:") + QString::fromUtf8(product::SalesContact)
        + QStringLiteral("购买一个便携的MIDI键盘！");
}

QString MidiConnection::connectedText()
{
    return QStringLiteral("MIDI键盘连接正常，您可以直接用手卷钢琴等MIDI键盘输入");
}

QString MidiConnection::removedText()
{
    return QStringLiteral("MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:")
        + QString::fromUtf8(product::SalesContact) + QStringLiteral("！");
}

QString MidiConnection::openFailedText()
{
    return QStringLiteral("Open MIDI Device failed, Please check configuration!");
}

void MidiConnection::ListMidiDevices()
{
    const int inputCount = m_input.NumDevs();
    m_inputs = {};
    for (int i = 0; i < inputCount; ++i) {
        m_input.Close();
        m_input.setDeviceID(i);
        m_inputs.names << m_input.ProductName();
    }
    m_inputs.selected = m_inputs.names.isEmpty() ? -1 : 0;
    m_state.MidiInputPresent = inputCount > 0;
    if (inputCount == 0)
        m_view.setMidiStatus(noKeyboardText());

    const int outputCount = m_output.NumDevs();
    m_outputs = {};
    int chosen = 0;
    for (int i = 0; i < outputCount; ++i) {
        m_output.Close();
        m_output.setDeviceID(i);
        m_outputs.names << m_output.ProductName();
        if (m_output.ProductName().contains(QStringLiteral("microsoft gs"), Qt::CaseInsensitive))
            chosen = i;
    }
    m_outputs.selected = m_outputs.names.isEmpty() ? -1 : chosen;
}

void MidiConnection::ConnectMidi()
{
    if (!m_inputs.selectedText().isEmpty() && m_state.MidiInputPresent) {
        m_input.setProductName(m_inputs.selectedText());
        m_input.Open();
        m_input.Start();
        m_view.setMidiStatus(connectedText());
    }
    if (!trimmedName(m_outputs.selectedText()).isEmpty()) {
        m_output.setProductName(m_outputs.selectedText());
        m_state.MidiOutputOpen = m_output.Open();
        if (!m_state.MidiOutputOpen)
            m_view.showOpenFailed();
    }
}

void MidiConnection::DisconnectMidi()
{
    if (m_state.MidiOutputOpen) {
        m_output.Close();
        m_state.MidiOutputOpen = false;
        m_view.setMidiStatus(removedText());
    }
    m_input.Close();
}

} // namespace notara::midi
