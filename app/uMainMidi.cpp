// The MIDI share of the main window: the ports, listing and connecting,
// the status line and the MIDI keyboard.
#include "app/uMain.h"

#include "app/ApplicationTitle.h"
#include "app/Dialogs.h"
#include "keyboard/PianoButton.h"
#include "midi/MidiPorts.h"

#include <QLabel>

namespace notara::app {

void TMainForm::ListMidiDevices() { m_midiConnection->ListMidiDevices(); }
void TMainForm::ConnectMidi() { m_midiConnection->ConnectMidi(); }

void TMainForm::DisconnectMidi()
{
    if (m_midiConnection)
        m_midiConnection->DisconnectMidi();
}

void TMainForm::MidiInput1MidiInput(QObject* sender)
{
    if (m_midiKeyboard->MidiInput1MidiInput(*m_midiInput)) {
        // Let the window paint and take input before the next batch.
        QMetaObject::invokeMethod(
            this, [this, sender] { guarded([&] { MidiInput1MidiInput(sender); }); }, Qt::QueuedConnection);
    }
}

void TMainForm::setMidiStatus(const QString& text)
{
    lblMidiStatus->setText(text);
}

void TMainForm::showOpenFailed()
{
    m_platform.dialogs->show(this, applicationTitle(), midi::MidiConnection::openFailedText(), DialogIcon::None);
}

void TMainForm::judgeKey(int note)
{
    actKeyDownExecute(keyButton(note));
}

void TMainForm::sendToOutput(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    m_midiOutput->PutShort(status, data1, data2);
}

} // namespace notara::app
