// The MIDI share of the main window: the ports, listing and connecting,
// the status line and the MIDI keyboard.
#include "app/MainWindow.h"

#include "app/ApplicationTitle.h"
#include "app/Dialogs.h"
#include "keyboard/PianoKey.h"
#include "midi/MidiPorts.h"

#include <QLabel>

namespace notara::app {

void MainWindow::ListMidiDevices() { m_midiConnection->ListMidiDevices(); }
void MainWindow::ConnectMidi() { m_midiConnection->ConnectMidi(); }

void MainWindow::DisconnectMidi()
{
    if (m_midiConnection)
        m_midiConnection->DisconnectMidi();
}

void MainWindow::MidiInput1MidiInput(QObject* sender)
{
    if (m_midiKeyboard->MidiInput1MidiInput(*m_midiInput)) {
        // Let the window paint and take input before the next batch.
        QMetaObject::invokeMethod(
            this, [this, sender] { guarded([&] { MidiInput1MidiInput(sender); }); }, Qt::QueuedConnection);
    }
}

void MainWindow::setMidiStatus(const QString& text)
{
    lblMidiStatus->setText(text);
}

void MainWindow::showOpenFailed()
{
    m_platform.dialogs->show(this, applicationTitle(), midi::MidiConnection::openFailedText(), DialogIcon::None);
}

void MainWindow::judgeKey(int note)
{
    actKeyDownExecute(keyButton(note));
}

void MainWindow::sendToOutput(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    m_midiOutput->sendShort(status, data1, data2);
}

} // namespace notara::app
