// The USB hot-plug share of the main window.
#include "app/uMain.h"

#include <QTimer>

namespace notara::app {

void TMainForm::createUsbWatcher()
{
}

void TMainForm::UsbDeviceArrived(QObject*, const QString&, const QString&, const QString&, const QString&)
{
}

void TMainForm::UsbDeviceRemoved(QObject*, const QString&, const QString&, const QString&, const QString&)
{
}

void TMainForm::tmrAutoConnMidiTimer()
{
}

} // namespace notara::app
